; Decision scripts of a side with four skaters on the ice (playbook set 1):
; two defencemen, a left wing and a centre, who covers the right side too.
.define SET 1
.define CX 12
.include "team.smk"
