; A loose puck (and the moments after a faceoff or a side's creation): the
; nearest skater goes for it, the others take the places they will want
; whichever side comes up with it.

faceoff:
created:
loose:
    ifnot haspuck, any_carrier
    call nearest_chases
    ifnot puckzone 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, loose_in_our_end
    ifnot puckzone 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, loose_in_their_end
    switchpos ln_c, ln_lw, ln_rw, ln_ld, ln_rd, goalie
ln_c:
    destmirror CX, 0
    jump skate
ln_lw:
    destmirror -34, 6
    jump skate
ln_rw:
    destmirror 34, 6
    jump skate
ln_ld:
    destmirror -18, -30
    jump skate
ln_rd:
    destmirror 18, -30
    jump skate

loose_in_our_end:
    switchpos lo_c, lo_lw, lo_rw, lo_ld, lo_rd, goalie
lo_c:
    destmirror CX, -60
    jump skate
lo_lw:
    destmirror -38, -40
    jump skate
lo_rw:
    destmirror 38, -40
    jump skate
lo_ld:
    destmirror -14, -70
    jump skate
lo_rd:
    destmirror 14, -70
    jump skate

loose_in_their_end:
    switchpos lt_c, lt_lw, lt_rw, lt_ld, lt_rd, goalie
lt_c:
    destmirror CX, 56
    jump skate
lt_lw:
    destmirror -26, 64
    jump skate
lt_rw:
    destmirror 26, 64
    jump skate
lt_ld:
    destmirror -26, 31
    jump skate
lt_rd:
    destmirror 26, 31
    jump skate

; Loose in our end with our goalie in net: the centre takes the front of the
; net while the defence close on the corners.
loose_own_end:
    ifnot haspuck, any_carrier
    call nearest_chases
    switchpos loe_c, lo_lw, lo_rw, loe_ld, loe_rd, goalie
loe_c:
    destmirror 0, -68
    jump skate
loe_ld:
    destmirror -22, -78
    jump skate
loe_rd:
    destmirror 22, -78
    jump skate
