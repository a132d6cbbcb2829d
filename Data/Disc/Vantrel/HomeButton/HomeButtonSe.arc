# The Home-button menu plays no sound: this archive is read and unused.
