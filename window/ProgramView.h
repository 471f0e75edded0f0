#pragma once

// The page "Opzioni del programma": the encoder's location and the
// program's switches.

#include <View.h>

class ProgramView : public BView {
public:
	explicit ProgramView(BRect frame);
};
