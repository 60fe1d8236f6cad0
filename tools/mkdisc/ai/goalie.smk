; The goalie stays home: his crease logic does the saving, covering and
; clearing. With the puck on his stick he moves it to a defenceman when
; nobody is on him, or covers it.

goalie:
    ifnot haspuck, goalie_with_puck
    leaf
    ideas GOALIELOGIC
    end

goalie_with_puck:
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
