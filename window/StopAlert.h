#pragma once

// A failure the user must know of: a stop alert with the single button
// "OK", shown synchronously; the calling thread waits until it is closed.
void show_stop_alert(const char* title, const char* text);
