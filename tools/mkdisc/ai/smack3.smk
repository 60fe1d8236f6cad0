; Decision scripts of a side with three skaters on the ice (playbook set 2):
; two defencemen and a centre, who works the whole front alone.
.define SET 2
.define CX 0
.include "team.smk"
