// A test whose result holds only for the first match a program plays on a
// console just switched on: its pictures are golden, and a match's crowd,
// coaches and computer play are drawn from random numbers seeded by the
// console's clock when the program starts and when the match starts. A
// second match in one program, or a program started after other tests have
// moved the clock on, plays another match.
//
// CTest runs every test in a program of its own. When one test program runs
// several tests, such a test is run again in a child of its own, with only
// that test selected, and its result is the child's.
#pragma once

// True when the test was run in a child (its result already recorded): the
// fixture's SetUp then skips the test here. False when this program runs
// only this test, which then runs here.
bool RunInAProgramOfItsOwn();
