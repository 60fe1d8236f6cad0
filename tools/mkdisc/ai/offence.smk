; Our puck. Every play has the carrier skate a lane and read his own shots
; and passes as he goes (the player side does that for a carrier who
; skates); the scripts add the pass when a checker closes in, the shot from
; the good places, and the places of the four others.

; ---- Breakout: our puck in our end -------------------------------------
; Wingers on the walls at the hash marks, the centre swinging low through
; the middle, the partner back for the pass across.
breakout:
    ifnot haspuck, breakout_carrier
    switchpos bo_c, bo_lw, bo_rw, bo_ld, bo_rd, goalie
bo_c:
    destmirror CX, -40
    jump support
bo_lw:
    destmirror -42, -16
    jump support
bo_rw:
    destmirror 42, -16
    jump support
bo_ld:
    destmirror -18, -62
    jump skate
bo_rd:
    destmirror 18, -62
    jump skate

breakout_carrier:
    ifnot pressure 3, carrier_pressed   ; a checker within 5.5 m
    switchpos bc_c, bc_lw, bc_rw, bc_ld, bc_rd, goalie
bc_c:
    destmirror CX, 40
    jump carry
bc_lw:
    destmirror -34, 40
    jump carry
bc_rw:
    destmirror 34, 40
    jump carry
bc_ld:
    destmirror -22, 20
    jump carry
bc_rd:
    destmirror 22, 20
    jump carry

carry:
    leaf
    ideas SKATE
    end

; A checker on him: move it to the nearest outlet, or skate on through.
carrier_pressed:
    switchpos cp_c, cp_lw, cp_rw, cp_ld, cp_rd, goalie
cp_c:
    random cp_c_lw, cp_c_rw
cp_c_lw:
    passtarget LW
    jump move_it
cp_c_rw:
    passtarget RW
    jump move_it
cp_lw:
    passtarget C
    jump move_it
cp_rw:
    passtarget C
    jump move_it
cp_ld:
    passtarget RD
    jump move_it
cp_rd:
    passtarget LD
move_it:
    leaf
    weighted SKATE 60, PASS 40
    end

; ---- Rush: our puck in the neutral zone ---------------------------------
; Wingers wide and ahead for the lead pass, the centre trailing, the
; defence up to the red line.
rush:
    ifnot haspuck, rush_carrier
    switchpos ru_c, ru_lw, ru_rw, ru_ld, ru_rd, goalie
ru_c:
    destmirror CX, 36
    jump support
ru_lw:
    destmirror -34, 52
    jump lead_support
ru_rw:
    destmirror 34, 52
    jump lead_support
ru_ld:
    destmirror -16, -4
    jump skate
ru_rd:
    destmirror 16, -4
    jump skate

rush_carrier:
    ifnot pressure 3, rush_pressed
    switchpos rc_c, rc_lw, rc_rw, rc_ld, rc_rd, goalie
rc_c:
    destmirror CX, 70
    jump carry
rc_lw:
    destmirror -30, 66
    jump carry
rc_rw:
    destmirror 30, 66
    jump carry
rc_ld:
    destmirror -18, 40
    jump carry
rc_rd:
    destmirror 18, 40
    jump carry

; Pressed over the red line he may put it in deep and go after it.
rush_pressed:
    ifnot zone 16, 17, 18, 19, 20, 21, 22, 23, dump_or_move
    jump carrier_pressed
dump_or_move:
    leaf
    weighted SKATE 60, PASS 30, DUMP 4
    end

; ---- Cycle: our puck in their end, worked low ---------------------------
; The centre screens the goalie, the wingers work the low slot, the defence
; hold the points.
cycle:
    ifnot haspuck, attack_carrier
    switchpos cy_c, cy_lw, cy_rw, cy_ld, cy_rd, goalie
cy_c:
    leaf
    weighted GETINFRONTOFNET 92, CALLFORPASS 8
    end
cy_lw:
    destmirror -22, 64
    jump slot_support
cy_rw:
    destmirror 22, 64
    jump slot_support
cy_ld:
    destmirror -28, 32
    jump support
cy_rd:
    destmirror 28, 32
    jump support

slot_support:
    leaf
    weighted SKATE 90, CALLFORPASS 10
    end

; The carrier in their end, in either attacking play.
attack_carrier:
    ifnot wraparound, wrap_it
    ifnot zone 21, 22, 25, 26, in_the_slot
    ifnot zone 24, 27, 28, 29, 30, 31, down_low
    ; At the points or out wide on the half wall: walk in, or move it.
    switchpos ac_f, ac_f, ac_f, ac_ld, ac_rd, goalie
ac_f:
    destmirror 0, 66
    leaf
    weighted SKATE 85, SHOOT 10, PASS 5
    end
ac_ld:
    passtarget LW
    destmirror -10, 50
    jump point_shot_or_pass
ac_rd:
    passtarget RW
    destmirror 10, 50
point_shot_or_pass:
    leaf
    weighted SKATE 60, SHOOT 25, PASS 15
    end

; Round the net: tuck it in on the far side.
wrap_it:
    leaf
    ideas SHOOT
    end

; In the slot: shoot from there, rather than carry it onto the goalie's pads.
in_the_slot:
    destmirror 0, 66
    leaf
    weighted SHOOT 40, SKATE 60
    end

; Down low, in a corner or behind the net: out in front, or back up top.
down_low:
    destmirror 0, 66
    switchpos dl_c, dl_lw, dl_rw, dl_ld, dl_rd, goalie
dl_c:
    random dl_c_lw, dl_c_rw
dl_c_lw:
    passtarget LW
    jump work_it_out
dl_c_rw:
    passtarget RW
    jump work_it_out
dl_lw:
    random dl_lw_c, dl_lw_ld
dl_lw_c:
    passtarget C
    jump work_it_out
dl_lw_ld:
    passtarget LD
    jump work_it_out
dl_rw:
    random dl_rw_c, dl_rw_rd
dl_rw_c:
    passtarget C
    jump work_it_out
dl_rw_rd:
    passtarget RD
    jump work_it_out
dl_ld:
dl_rd:
    passtarget C
work_it_out:
    leaf
    weighted SKATE 75, PASS 25
    end

; ---- Point shot: our puck in their end, fed to the points ---------------
; The centre in the high slot for the tip, the wingers on the half walls
; feeding the defence, who shoot.
point_shot:
    ifnot haspuck, point_shot_carrier
    switchpos ps_c, ps_lw, ps_rw, ps_ld, ps_rd, goalie
ps_c:
    destmirror CX, 50
    jump slot_support
ps_lw:
    destmirror -36, 56
    jump support
ps_rw:
    destmirror 36, 56
    jump support
ps_ld:
    destmirror -26, 34
    jump point_wants_it
ps_rd:
    destmirror 26, 34
point_wants_it:
    leaf
    weighted SKATE 88, CALLFORPASS 12
    end

point_shot_carrier:
    ifnot zone 21, 22, 25, 26, in_the_slot
    switchpos psc_c, psc_lw, psc_rw, point_shooter, point_shooter, goalie
psc_c:
    random psc_to_ld, psc_to_rd
psc_to_ld:
    passtarget LD
    jump feed_the_point
psc_to_rd:
    passtarget RD
    jump feed_the_point
psc_lw:
    passtarget LD
    jump feed_the_point
psc_rw:
    passtarget RD
feed_the_point:
    destmirror 0, 60
    leaf
    weighted SKATE 60, PASS 40
    end

point_shooter:
    destmirror 0, 60
    leaf
    weighted SHOOT 35, SKATE 55, PASS 10
    end
