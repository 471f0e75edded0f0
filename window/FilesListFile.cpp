// The list's save and open through the menu's panels, with what they tell
// the person; the format itself is model/ListFile.h.

#include "window/FilesList.h"

#include "model/ListFile.h"
#include "model/ListMimeType.h"
#include "model/Settings.h"
#include "window/PendrelWindow.h"
#include "window/StopAlert.h"
#include "window/TabView.h"

#include <Alert.h>
#include <NodeInfo.h>
#include <ReplacementFile.h>

#include <cstdio>
#include <string>

namespace {

void
show_save_open_error()
{
	show_stop_alert("SaveOpenError",
		"Impoosibile creare o aprire il file. Controllate che il file non sia su un disco a "
		"sola lettura o che il file che volete sovrascrivere non sia usato da un'altra "
		"applicazione.");
}

void
show_save_write_error()
{
	show_stop_alert("SaveWriteError",
		"Impossibile scrivere sul file. Probabilmente il disco è pieno.");
}

void
show_names_left_out(int32 count)
{
	char text[512];
	if (count == 1) {
		snprintf(text, sizeof(text), "La lista è stata salvata senza un file, il cui nome "
			"contiene un a capo: una riga della lista non può contenerlo.");
	} else {
		snprintf(text, sizeof(text), "La lista è stata salvata senza %d file, i cui nomi "
			"contengono un a capo: una riga della lista non può contenerli.", int(count));
	}
	BAlert* alert = new BAlert("SaveNamesLeftOut", text, "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
}

// Lines that held a path the list could not take are told once, after the
// list is read, with how many and why.
void
show_lines_left_out(int32 withNul, int32 tooLong)
{
	std::string text = withNul + tooLong == 1
		? "Una riga della lista non è stata letta:"
		: "Dalla lista sono state tralasciate " + std::to_string(withNul + tooLong) + " righe:";
	text += "\n";
	if (withNul > 0) {
		text += withNul == 1
			? "\nuna contiene un carattere NUL, che nessun percorso di file può contenere"
			: "\n" + std::to_string(withNul) + " contengono un carattere NUL, che nessun "
				"percorso di file può contenere";
		text += tooLong > 0 ? ";" : ".";
	}
	if (tooLong > 0) {
		text += tooLong == 1
			? "\nuna è più lunga di qualunque percorso di file."
			: "\n" + std::to_string(tooLong) + " sono più lunghe di qualunque percorso di file.";
	}
	BAlert* alert = new BAlert("OpenLinesLeftOut", text.c_str(), "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	// Not waited for: the list is open, and its window draws meanwhile.
	alert->Go(nullptr);
}

}  // namespace

bool
FilesList::IsListFile(const entry_ref* ref)
{
	return is_list_file(ref);
}

void
FilesList::Save(const char* path)
{
	// A link at the path stays a link: the file it names is replaced. The
	// old list stays whole until the new one is complete on the disk.
	BReplacementFile file(path);
	if (file.InitCheck() != B_OK) {
		show_save_open_error();
		return;
	}

	std::string content = kListHeader;
	int32 leftOut = 0;
	if (fWindow->Lock()) {
		for (int32 i = 0; i < CountItems(); i++) {
			if (!append_list_line(&content, PathAt(i)))
				leftOut++;
		}
		fWindow->Unlock();
	}

	bool written = file.Write(content.data(), content.size()) == ssize_t(content.size());
	if (written) {
		BNodeInfo info(&file);
		info.SetType(kListMimeType);
		written = file.Commit() == B_OK;
	}
	if (!written) {
		show_save_write_error();
		return;
	}
	if (leftOut > 0)
		show_names_left_out(leftOut);
}

void
FilesList::Open(const char* path)
{
	// The items are made as the lines are read, with the window free.
	ListContents contents;
	BList items;
	if (!read_list_file(path, [&items](const char* entry) {
			if (NamesAFile(entry))
				items.AddItem(_MakeItem(entry));
		}, &contents)) {
		_DeleteItems(&items);
		show_stop_alert("OpenOpenError",
			"Impossibile aprire file. Assicuratevi di avere accesso al file.");
		return;
	}
	if (!fWindow->Lock()) {
		_DeleteItems(&items);
		return;
	}
	fWindow->fTabView->Select(0);
	if (!fSettings->Switch(Settings::DONT_CLEAR_ON_OPEN))
		Clear();
	_AddItems(&items);
	fWindow->Unlock();
	_Changed();
	if (contents.withNul + contents.tooLong > 0)
		show_lines_left_out(contents.withNul, contents.tooLong);
}
