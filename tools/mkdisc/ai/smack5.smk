; Until the team's real scripts arrive every player just skates: the leaf
; keeps his idea from one run to the next.
    leaf
    ideas SKATE
    end
