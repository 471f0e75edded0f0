#pragma once

// The words of a run (model/EncodeRun.h) with its view and its front: the
// main window and the progress window, or the terminal's line.

#include <SupportDefs.h>

enum : uint32 {
	// To the run: skip the file shown, stop the run.
	kMsgSkipFile = 'SKIP',
	kMsgStopEncoding = 'STOP',
	// To the run: the list as it stands now ("path", strings in order),
	// when files joined it or it was opened anew while the run goes on.
	kMsgRunListNow = 'rLST',

	// From the run to its observers.
	// The file the view shows, the first of the list still being encoded:
	// "serial" (int32, its progress messages carry it), "path" (string),
	// "number" (int32, from 1), "count" (int32, the list's count) and
	// "whole_run" (bool: the bar shows the whole run, as with several
	// encoders, and does not start again with the file).
	kMsgRunFileShown = 'rSHW',
	// How far the file shown is, or with several encoders the whole run:
	// "serial" (int32), "fraction" (float, 0 to 1) and "left" (int64,
	// microseconds the run still needs; -1 while that cannot be told).
	kMsgFileProgress = 'fPRG',
	// A file's end: "index" (int32), "path", "mp3" (strings), "outcome"
	// (int32, a RunLog::outcome) and, for a failure, "reason" (string).
	kMsgRunFileEnded = 'rFEN',
	// The run is over: "stopped" (bool: "Ferma codifica"), "total" (int32,
	// the files it reached), "launch_failed" (bool), each failed file as
	// "index" (int32), "path" and "reason" (strings) in list order, and
	// "log_problem" (string) when the log could not be written.
	kMsgRunOver = 'rOVR',
};
