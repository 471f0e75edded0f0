// A window holding a text view, as Be's TextEditor sample opens one: the
// program whose text the accessibility test reads from outside.

#include <Application.h>
#include <TextView.h>
#include <Window.h>

namespace {

class TextWindow : public BWindow {
public:
	TextWindow()
		:
		BWindow(BRect(100, 100, 500, 400), "Editor di testo", B_DOCUMENT_WINDOW, 0)
	{
		BRect bounds = Bounds();
		BRect textRect = bounds;
		textRect.OffsetTo(0, 0);
		textRect.InsetBy(4, 4);
		BTextView* text = new BTextView(bounds, "Testo", textRect, B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_NAVIGABLE);
		text->SetText("Città di prova\nseconda riga è qui");
		AddChild(text);
		text->MakeFocus(true);
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

}  // namespace

int
main()
{
	BApplication application("application/x-vnd.Pendrel-TextWindow");
	(new TextWindow())->Show();
	application.Run();
	return 0;
}
