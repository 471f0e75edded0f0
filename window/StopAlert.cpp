/*
 * Shows a blocking alert, which Go() itself disposes of once closed.
 */
#include "window/StopAlert.h"

#include <Alert.h>

void
show_stop_alert(const char* title, const char* text)
{
	BAlert* alert = new BAlert(title, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	alert->Go();
}
