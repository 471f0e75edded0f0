/*
 * Scans the words from left to right until one decides: an option is answered at once, even after
 * file names, while "--" or the end of the words returns false and leaves *status untouched.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "Uso: Pendrel [--help] [--version] [--] [FILE...]\n";

const char kHelp[] =
	"Raccoglie file audio in una lista e li codifica in MP3 con gogo, uno dopo\n"
	"l'altro, nell'ordine della lista.\n"
	"\n"
	"  FILE       una lista salvata da Pendrel si apre come lista; gli altri\n"
	"             file si aggiungono alla lista\n"
	"  --help     mostra questo aiuto ed esce\n"
	"  --version  mostra la versione ed esce\n"
	"  --         ciò che segue è un nome di file, anche se comincia con \"-\"\n"
	"\n"
	"Le istruzioni complete sono nel file leggimi, accanto al programma.\n";

}  // namespace

bool
answer_command_line(int argc, const char* const* argv, int* status)
{
	for (int i = 1; i < argc; i++) {
		const char* word = argv[i];
		// Tested before the prefix check below, which "--" itself would match and report as an
		// unknown option.
		if (strcmp(word, "--") == 0)
			return false;
		if (strcmp(word, "--help") == 0) {
			fputs(kUsage, stdout);
			fputs(kHelp, stdout);
			*status = 0;
			return true;
		}
		if (strcmp(word, "--version") == 0) {
			puts("Pendrel 1.2 (Italiano)");
			*status = 0;
			return true;
		}
		// "--x" ends here with status 2; "-x" has a single dash and passes as a file name.
		if (strncmp(word, "--", 2) == 0) {
			fprintf(stderr, "Pendrel: opzione sconosciuta: %s\n", word);
			fputs(kUsage, stderr);
			fputs("Per saperne di più: Pendrel --help\n", stderr);
			*status = 2;
			return true;
		}
	}
	return false;
}
