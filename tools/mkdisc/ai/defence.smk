; Their puck. The skater nearest the puck always goes for it (checking the
; carrier, or cutting off his pass); the others take a man or a place. Our
; left side plays their right side: our left wing takes their right
; defenceman, our left defenceman their right wing, and the centres each
; other.

; ---- Forecheck: their puck in their end --------------------------------
; One in on the puck, the wingers on their defence, the centre high in the
; slot, our defence holding their blue line.
forecheck:
    ifnot haspuck, any_carrier
    ifnot puckholder G, forecheck_goalie_holds
    call nearest_chases
    switchpos fc_c, fc_lw, fc_rw, fc_ld, fc_rd, goalie
fc_c:
    destmirror CX, 48
    jump skate
fc_lw:
    guardtargets RD, LD
    destmirror -24, 40
    jump mark
fc_rw:
    guardtargets LD, RD
    destmirror 24, 40
    jump mark
fc_ld:
    destmirror -20, 24
    jump skate
fc_rd:
    destmirror 20, 24
    jump skate

; Their goalie holds it: everybody back to the top of the circles.
forecheck_goalie_holds:
    switchpos fg_c, fg_lw, fg_rw, fc_ld, fc_rd, goalie
fg_c:
    destmirror CX, 40
    jump skate
fg_lw:
    destmirror -30, 44
    jump skate
fg_rw:
    destmirror 30, 44
    jump skate

; ---- Trap: their puck in the neutral zone ------------------------------
; The wingers clog the lanes to their defence, the centre takes theirs,
; the defence keep their wingers in front of them.
trap:
    ifnot haspuck, any_carrier
    call nearest_chases
    switchpos tr_c, tr_lw, tr_rw, tr_ld, tr_rd, goalie
tr_c:
    guardtargets C, C
    destmirror CX, -8
    jump mark
tr_lw:
    guardtargets RD, RW
    destmirror -30, -10
    jump mark_far
tr_rw:
    guardtargets LD, LW
    destmirror 30, -10
    jump mark_far
tr_ld:
    guardtargets RW, C
    destmirror -16, -40
    jump mark_far
tr_rd:
    guardtargets LW, C
    destmirror 16, -40
    jump mark_far

; ---- Defend our zone: their puck in our end -----------------------------
; Man to man: the centre on theirs in the slot, our defence on their
; wingers down low, our wingers out on their points.
defend_zone:
    ifnot haspuck, any_carrier
    call nearest_chases
    switchpos dz_c, dz_lw, dz_rw, dz_ld, dz_rd, goalie
dz_c:
    guardtargets C, C
    destmirror 0, -64
    jump mark
dz_lw:
    guardtargets RD, C
    destmirror -26, -34
    jump mark_far
dz_rw:
    guardtargets LD, C
    destmirror 26, -34
    jump mark_far
dz_ld:
    guardtargets RW, C
    destmirror -12, -72
    jump mark
dz_rd:
    guardtargets LW, C
    destmirror 12, -72
    jump mark

; ---- Back-check: their puck, anywhere else -----------------------------
backcheck:
    jump trap
