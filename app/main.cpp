#include "app/PendrelApp.h"

int
main()
{
	PendrelApp app;
	app.Run();
	return 0;
}
