; The plays the match sets for a shootout attempt and a fight, and the
; hockey school's own.

; ---- Shootout ------------------------------------------------------------
; The shooter skates in on the goalie and shoots from the slot; everybody
; else sits it out (the defending goalie runs the goalie's branch).
shootout_shooter:
    ifnot haspuck, shootout_carrier
    jump sit_out
shootout_carrier:
    ifnot zone 21, 22, 25, 26, shootout_shot
    destmirror 0, 70
    jump skate
shootout_shot:
    destmirror 0, 80
    leaf
    weighted SHOOT 40, SKATE 60
    end

shootout_defender:
sit_out:
    leaf
    ideas WAIT
    end

; ---- Fight -----------------------------------------------------------------
; Throw when the other man is not throwing; cover up when he is.
fight:
    ifnot fighterpunching 1, fight_cover
    leaf
    weighted LIGHTPUNCH 50, HEAVYPUNCH 25, GRAB 15, BLOCK 10
    end
fight_cover:
    leaf
    weighted BLOCK 60, DODGE 40
    end

; ---- Hockey school ----------------------------------------------------------
; The lessons' own plays, which no pick chooses. In the fake-shot lessons
; the user's team-mate waits for the pass; in the deke and guard-puck
; lessons the defender comes at the carrier.
school_fake_shot:
school_fake_shot_pass:
    leaf
    ideas WAIT
    end

school_deke:
school_guard_puck:
    leaf
    ideas CHECK
    end
