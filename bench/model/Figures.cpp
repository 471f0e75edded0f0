/*
 * Measures two callbacks against each other and prints the medians, ranges and ratio.
 * compare_times sizes a batch for each side from a trial call, collects the rounds in seconds,
 * scales them to one unit and passes them to print_figure, which sums up each side through
 * spread_of. A callback that returns false ends the comparison without a figure.
 */
#include "Figures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Three significant figures, never in exponent form.
std::string
number(double value)
{
	char text[32];
	const double size = std::fabs(value);
	// Fewer decimals as the size grows: 1.234 gives 1.23, 12.34 gives 12.3, 123.4 gives 123.
	snprintf(text, sizeof(text), size >= 100 ? "%.0f" : size >= 10 ? "%.1f" : "%.2f", value);
	return text;
}

// The seconds of calls of one side, or a negative number when one failed.
double
time_calls(const std::function<bool()>& call, int count)
{
	auto start = Clock::now();
	for (int i = 0; i < count; i++) {
		if (!call())
			return -1;
	}
	return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

// Takes a copy, as the sort would reorder the caller's rounds; no values give all zeros.
Spread
spread_of(std::vector<double> values)
{
	Spread spread;
	if (values.empty())
		return spread;
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	// An even count averages the middle two: 1, 2, 4, 9 gives 3.
	spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
	spread.low = values.front();
	spread.high = values.back();
	return spread;
}

std::string
with_thousands(long long value)
{
	const std::string digits = std::to_string(value);
	std::string grouped;
	for (size_t i = 0; i < digits.size(); i++) {
		// Counts the digits still to come: 1234567 gets commas at i = 1 and 4. The check for the
		// sign keeps -123456 from becoming -,123,456.
		if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
			grouped += ',';
		grouped += digits[i];
	}
	return grouped;
}

void
print_figure(const std::string& figure, const char* unit, const std::vector<double>& program,
	const std::vector<double>& floor)
{
	const Spread p = spread_of(program), f = spread_of(floor);
	// A floor median of zero has no ratio, so a dash stands in.
	const std::string ratio = f.median > 0 ? number(p.median / f.median) : "-";
	printf("%s: program %s %s (%s-%s) / floor %s %s (%s-%s) = %s (%zu rounds)\n", figure.c_str(),
		number(p.median).c_str(), unit, number(p.low).c_str(), number(p.high).c_str(),
		number(f.median).c_str(), unit, number(f.low).c_str(), number(f.high).c_str(),
		ratio.c_str(), std::min(program.size(), floor.size()));
	fflush(stdout);
}

bool
compare_times(const std::string& figure, const Timing& timing,
	const std::function<bool()>& program, const std::function<bool()>& floor)
{
	const std::function<bool()>* sides[2] = {&program, &floor};
	const char* names[2] = {"program", "floor"};
	int batch[2];
	double roundSeconds = 0;
	for (int side = 0; side < 2; side++) {
		// The first call pays what only a first call pays; the second
		// tells how many make a sample.
		double once = time_calls(*sides[side], 1);
		if (once >= 0)
			once = time_calls(*sides[side], 1);
		if (once < 0) {
			printf("%s: the %s's result was wrong; no figure\n", figure.c_str(), names[side]);
			fflush(stdout);
			return false;
		}
		// With 0.05 s wanted, a 0.003 s call gives a batch of 17. The 1e-9 avoids dividing by
		// zero.
		batch[side] = std::max(1, int(std::ceil(timing.minSampleSeconds / std::max(once, 1e-9))));
		roundSeconds += once * batch[side];
	}
	// The minimum wins over the budget: 1 s rounds in a 4 s budget still run 9 times by default.
	const int rounds = std::clamp(int(timing.budgetSeconds / std::max(roundSeconds, 1e-9)),
		timing.minRounds, timing.maxRounds);
	std::vector<double> values[2];
	for (int round = 0; round < rounds; round++) {
		for (int turn = 0; turn < 2; turn++) {
			const int side = (round + turn) % 2;
			double seconds = time_calls(*sides[side], batch[side]);
			if (seconds < 0) {
				printf("%s: the %s's result was wrong; no figure\n", figure.c_str(),
					names[side]);
				fflush(stdout);
				return false;
			}
			values[side].push_back(seconds / batch[side] / timing.perCall);
		}
	}
	// In the unit where the floor's median is 1 or more.
	const double floorMedian = spread_of(values[1]).median;
	const char* unit = floorMedian >= 1 ? "s" : floorMedian >= 1e-3 ? "ms" : "us";
	const double scale = floorMedian >= 1 ? 1 : floorMedian >= 1e-3 ? 1e3 : 1e6;
	// Both sides take the floor's unit, which leaves their ratio unchanged.
	for (std::vector<double>& side : values) {
		for (double& value : side)
			value *= scale;
	}
	print_figure(figure, unit, values[0], values[1]);
	return true;
}
