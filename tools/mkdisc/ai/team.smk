; The decision scripts every side runs, whatever its number of skaters.
; The including file defines SET, the playbook set whose constraints the
; scripts ask, and CX, the centre's lane (0 up the middle; a side without a
; right wing shades its centre to the right).
;
; Rink points are in the image's units (x 0.23316 m, y 0.27432 m) and, with
; destmirror, seen from the side's own end: +y towards the net it attacks,
; +x to its right. Our goal line lies at y -87, our blue line at -27, the
; red line at 0, theirs at +27 and their goal line at +87.
;
; Zones are seen the same way: zone = 4 x row + column, rows 0-7 from behind
; our net to behind theirs, columns 0-3 from the left boards. Our end is
; zones 0-11, the neutral zone 12-19, their end 20-31.
;
; Reading the branches: "ifnot COND, L" goes to L when COND holds; "if COND,
; L" goes to L when it does not.

; Constraint PLAYBOOK_NEAREST_TO_PUCK + role of every playbook: this role
; is our skater nearest the puck.
.define NEAREST_C 12
.define NEAREST_LW 13
.define NEAREST_RW 14
.define NEAREST_LD 15
.define NEAREST_RD 16

top:
    ifnot position G, goalie            ; the goalie stays home
    ifnot position X, extra_attacker
    ifnot position NONE, unplaced
    switchplay faceoff, created, shootout_shooter, shootout_defender, fight, loose, loose_own_end, breakout, rush, cycle, point_shot, forecheck, trap, defend_zone, backcheck, school_fake_shot, school_fake_shot_pass, school_deke, school_guard_puck

; A skater without a role for a moment holds on.
unplaced:
    leaf
    ideas WAIT
    end

; The sixth skater with the goalie pulled crashes the net.
extra_attacker:
    destmirror 0, 66
    leaf
    weighted GETINFRONTOFNET 60, SKATE 40
    end

; Shared tails: each branch sets its destination and targets first.

; Skate to the destination.
skate:
    leaf
    ideas SKATE
    end

; Skate to the destination, now and then asking the carrier for the puck.
support:
    leaf
    weighted SKATE 95, CALLFORPASS 5
    end

; Ahead of the carrier: ask for it in stride.
lead_support:
    leaf
    weighted SKATE 92, CALLFORLEADPASS 5, CALLFORPASS 3
    end

; Cover the man picked by guardtargets; with nobody there, the destination.
mark:
    leaf
    weighted GUARDPOS 100, SKATE 1
    end

; The same from farther off, between him and our net.
mark_far:
    leaf
    weighted GUARDFARPOS 100, SKATE 1
    end

; Go and get the puck: a loose one, or the carrier's.
chase:
    leaf
    ideas CHECK
    end

; A carrier in a play that has not caught up with him yet: he plays the
; carrier of the play for where he is.
any_carrier:
    ifnot zone 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, breakout_carrier
    ifnot zone 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, attack_carrier
    jump rush_carrier

; Called first by every play without the puck: the skater nearest the puck
; goes for it, the others come back from the call.
nearest_chases:
    switchpos nc_c, nc_lw, nc_rw, nc_ld, nc_rd, nc_none
nc_c:
    ifnot constraint SET, NEAREST_C, chase
    return
nc_lw:
    ifnot constraint SET, NEAREST_LW, chase
    return
nc_rw:
    ifnot constraint SET, NEAREST_RW, chase
    return
nc_ld:
    ifnot constraint SET, NEAREST_LD, chase
    return
nc_rd:
    ifnot constraint SET, NEAREST_RD, chase
    return
nc_none:
    return

.include "goalie.smk"
.include "loose.smk"
.include "offence.smk"
.include "defence.smk"
.include "special.smk"
