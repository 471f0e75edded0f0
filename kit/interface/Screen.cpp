/*
 * Answers for a single screen: validity, settled at construction, decides whether Frame() asks the
 * display server or returns an invalid rectangle.
 */
#include <Screen.h>

#include <server/DisplayServer.h>

const screen_id B_MAIN_SCREEN_ID = {0};

BScreen::BScreen(screen_id id)
	:
	fId(id),
	fValid(id.id == B_MAIN_SCREEN_ID.id)
{
}

// The window is not read, so null works too.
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
