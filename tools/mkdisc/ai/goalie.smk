; The goalie stays home: his crease logic does the saving, covering and
; clearing. With the puck on his stick he covers it when a checker is on
; him, holds it while one is coming, and moves it to a defenceman when
; nobody is near.

goalie:
    ifnot haspuck, goalie_with_puck
    leaf
    ideas GOALIELOGIC
    end

goalie_with_puck:
    ifnot pressure 2, goalie_pressed        ; a checker within 8 m
    ifnot pressure 1, goalie_holds          ; one within 12 m
    random goalie_to_ld, goalie_to_rd
goalie_to_ld:
    passtarget LD
    jump goalie_moves_it
goalie_to_rd:
    passtarget RD
goalie_moves_it:
    leaf
    weighted PASS 30, GOALIELOGIC 70
    end

goalie_holds:
    leaf
    ideas GOALIELOGIC
    end

; Pressed, he covers up unless a pass is wide open.
goalie_pressed:
    leaf
    ideas PASS, GOALIELOGIC
    end
