# The host has no controller speakers: this archive is read and unused.
