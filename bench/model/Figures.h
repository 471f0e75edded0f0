#pragma once

// A figure of the program beside its floor, measured in one process and
// printed in one line:
//
//	FIGURE: program X (MIN-MAX) / floor Y (MIN-MAX) = RATIO (N rounds)
//
// X and Y are the medians of the rounds, the spread the lowest and the
// highest round, the ratio X over Y. The program and its floor take turns
// round by round, the order swapped every round, so that a change in the
// machine's load falls on both alike.

#include <functional>
#include <string>
#include <vector>

struct Spread {
	double median = 0;
	double low = 0;
	double high = 0;
};

Spread spread_of(std::vector<double> values);

// "1,000,000"
std::string with_thousands(long long value);

// Prints the line of a figure, its values in unit.
void print_figure(const std::string& figure, const char* unit, const std::vector<double>& program,
	const std::vector<double>& floor);

struct Timing {
	// Rounds at least, and at most; within them, as many as fit the budget.
	int minRounds = 9;
	int maxRounds = 31;
	double budgetSeconds = 4;
	// A round of one side calls it as many times as last at least this
	// long, so that short calls are not lost in the clock's own cost.
	double minSampleSeconds = 0.05;
	// What a call's time is divided by: a run's files, for the figure of
	// one file.
	double perCall = 1;
};

// Times the program and the floor, each after a call not counted (caches
// filled, first-use costs paid), and prints the figure in the unit (us, ms
// or s) where the floor's median is 1 or more. Returns false, having
// printed why, when a call of either side returned false: its result was
// not what it must be.
bool compare_times(const std::string& figure, const Timing& timing,
	const std::function<bool()>& program, const std::function<bool()>& floor);
