// Started by the application tests with command-line paths: prints, one
// line each and in order, what its application object is told, then the
// executable its app_info names.

#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <Roster.h>

#include <cstdio>

namespace {

class ProbeApp : public BApplication {
public:
	ProbeApp() : BApplication("application/x-vnd.Pendrel-probe") {}

	void RefsReceived(BMessage* message) override
	{
		printf("refs launching=%d", IsLaunching() ? 1 : 0);
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			printf(" [%s]", BPath(&ref).Path());
		printf("\n");
	}

	void ReadyToRun() override
	{
		printf("ready launching=%d\n", IsLaunching() ? 1 : 0);
		be_app_messenger.SendMessage(B_ABOUT_REQUESTED);
	}

	void AboutRequested() override
	{
		printf("about launching=%d\n", IsLaunching() ? 1 : 0);
		PostMessage(B_QUIT_REQUESTED);
	}
};

}  // namespace

int
main()
{
	setvbuf(stdout, nullptr, _IOLBF, 0);
	ProbeApp app;
	app.Run();
	app_info info;
	if (app.GetAppInfo(&info) == B_OK)
		printf("exe [%s] %s\n", BPath(&info.ref).Path(), info.signature);
	printf("ended\n");
	return 0;
}
