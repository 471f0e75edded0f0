/*
 * Describes the one screen, converts between colours and palette indexes, and sleeps until frame
 * ticks. The constructors settle fValid once; ColorSpace(), Frame() and WaitForRetrace() depend on
 * it, while the colour calls work on an invalid screen too. Index inversion reads the shared table
 * that system_colors() builds on first use.
 */
#include <Screen.h>

#include <OS.h>
#include <private/interface/SystemPalette.h>
#include <server/DisplayServer.h>

#include <time.h>

#include <cerrno>
#include <memory>

const screen_id B_MAIN_SCREEN_ID = {0};

BScreen::BScreen(screen_id id)
	:
	fId(id),
	fValid(id.id == B_MAIN_SCREEN_ID.id)
{
}

BScreen::BScreen(BWindow* /*window*/)
	:
	fId(B_MAIN_SCREEN_ID),
	fValid(true)
{
}

BScreen::~BScreen() = default;

bool
BScreen::IsValid()
{
	return fValid;
}

status_t
BScreen::SetToNext()
{
	return B_ERROR;
}

color_space
BScreen::ColorSpace()
{
	return fValid ? B_RGB32 : B_NO_COLOR_SPACE;
}

BRect
BScreen::Frame()
{
	return fValid ? server::DisplayServer::Get()->ScreenFrame() : BRect();
}

screen_id
BScreen::ID()
{
	return fId;
}

// #pragma mark - The colour map

namespace {

std::unique_ptr<color_map>
MakeColorMap()
{
	auto map = std::make_unique<color_map>();
	map->id = 0;
	const rgb_color* palette = system_palette();
	for (int i = 0; i < 256; i++)
		map->color_list[i] = palette[i];
	for (int i = 0; i < 256; i++) {
		rgb_color color = palette[i];
		// The transparent index inverts to itself, so inverting pixels keeps their holes.
		// Otherwise (255, 0, 40) looks up the index nearest to (0, 255, 215).
		map->inversion_map[i] = i == B_TRANSPARENT_MAGIC_CMAP8 ? B_TRANSPARENT_MAGIC_CMAP8
			: index_for_color(make_color(uint8(255 - color.red), uint8(255 - color.green),
				uint8(255 - color.blue)));
	}
	// Each 5-bit component stands for the 8-bit value it spreads to.
	auto spread = [](int value) { return uint8((value << 3) | (value >> 2)); };
	// The table index packs red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. Repeating
	// the top bits makes 31 spread to 255, not 248, so white stays white.
	for (int i = 0; i < 32768; i++) {
		map->index_map[i] = index_for_color(make_color(spread((i >> 10) & 31),
			spread((i >> 5) & 31), spread(i & 31)));
	}
	return map;
}

}  // namespace

const color_map*
system_colors()
{
	// Built once even if several threads arrive together, as C++ guarantees for local statics. The
	// map keeps ownership; callers must not free the pointer.
	static const std::unique_ptr<color_map> map = MakeColorMap();
	return map.get();
}

const color_map*
BScreen::ColorMap()
{
	return system_colors();
}

uint8
BScreen::IndexForColor(rgb_color color)
{
	if (color == B_TRANSPARENT_COLOR)
		return B_TRANSPARENT_MAGIC_CMAP8;
	return index_for_color(color);
}

uint8
BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return IndexForColor(make_color(red, green, blue, alpha));
}

rgb_color
BScreen::ColorForIndex(uint8 index)
{
	return system_palette()[index];
}

uint8
BScreen::InvertIndex(uint8 index)
{
	return system_colors()->inversion_map[index];
}

// #pragma mark - Retrace

namespace {

constexpr int64 kFramePeriod = 1000000000LL / 60; // nanoseconds

int64
Now()
{
	timespec now;
	// The monotonic clock does not jump when the time of day is set.
	clock_gettime(CLOCK_MONOTONIC, &now);
	return int64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

status_t
BScreen::WaitForRetrace()
{
	return WaitForRetrace(B_INFINITE_TIMEOUT);
}

status_t
BScreen::WaitForRetrace(bigtime_t timeout)
{
	if (!fValid)
		return B_ERROR;
	if (timeout < 0)
		timeout = 0;
	int64 now = Now();
	// The first tick strictly after now: a call made exactly on a tick waits a whole period.
	int64 next = (now / kFramePeriod + 1) * kFramePeriod;
	bool timedOut = false;
	// Compared in microseconds so that B_INFINITE_TIMEOUT is never multiplied; below, timeout is
	// known to be under one frame.
	if (timeout < (next - now) / 1000) {
		next = now + timeout * 1000LL;
		timedOut = true;
	}
	timespec until = {time_t(next / 1000000000LL), long(next % 1000000000LL)};
	// The deadline is absolute, so resuming after a signal does not lengthen the wait.
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
	}
	return timedOut ? status_t(B_TIMED_OUT) : status_t(B_OK);
}
