# The profile-name keyboard's key rows, read by the text-input kit: each
# configuration's rows, at most 6 rows of 16 keys, a key one character.
# The command row (shift, space, delete, back, OK) is the kit's own.
config 5
row 1 2 3 4 5 6 7 8 9 0
row Q W E R T Y U I O P
row A S D F G H J K L
row Z X C V B N M
config 4
row 1 2 3 4 5 6 7 8 9 0
row Q W E R T Y U I O P
row A S D F G H J K L
row Z X C V B N M
config 1
row 1 2 3
row 4 5 6
row 7 8 9
row 0
