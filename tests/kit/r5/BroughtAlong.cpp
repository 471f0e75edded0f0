// What R5's headers brought along: each file here includes one kit header
// and nothing else, and uses what that header brought.

#include "Check.h"

int ScrollViewBringsScrollBar();
int StringBringsStringFunctions();
int AppFileInfoBringsFile();
int NodeInfoBringsFile();
int ResourcesBringsFile();

int
main()
{
	int failures = ScrollViewBringsScrollBar() + StringBringsStringFunctions()
		+ AppFileInfoBringsFile() + NodeInfoBringsFile() + ResourcesBringsFile();
	return failures == 0 ? 0 : 1;
}
