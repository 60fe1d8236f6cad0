; Decision scripts of a side with five skaters on the ice (playbook set 0).
.define SET 0
.define CX 0
.include "team.smk"
