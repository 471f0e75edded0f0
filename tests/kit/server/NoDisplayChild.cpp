// A program that opens a window: started without a display, it must say so
// in one line and end with a failure status before doing anything else.

#include <View.h>
#include <Window.h>

int
main()
{
	BWindow* window = new BWindow(BRect(100, 100, 299, 199), "Nessun display", B_TITLED_WINDOW, 0);
	window->AddChild(new BView(window->Bounds(), "Back", B_FOLLOW_ALL_SIDES, 0));
	window->Show();
	// Reached only when a display opened after all.
	return 0;
}
