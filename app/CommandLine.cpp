/*
 * Scans the command line for words that must be answered without the window, and tells the caller
 * through its result whether the program is to end. The words are taken from left to right and the
 * first that decides ends the scan, so an unknown option before "--help" is an error, while one
 * after it is not looked at. Help and version go to the standard output, mistakes to the standard
 * error. The terminal run gets the rest of the line unread and supplies its own status.
 */
#include "app/CommandLine.h"

#include "app/TerminalRun.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "Uso: Pendrel [--help] [--version] [--] [FILE...]\n";

const char kHelp[] =
	"     Pendrel --codifica LISTA [-b KBPS | -v N] [-m m|s|j] [-o CARTELLA] [-nopsy]\n"
	"                              [-delete] [-replaygain] [--mantieni-cartelle]\n"
	"                              [--salta-codificati] [-j N]\n"
	"\n"
	"Raccoglie file audio in una lista e li codifica in MP3 con gogo,\n"
	"nell'ordine della lista: uno dopo l'altro, o più insieme se lo si sceglie.\n"
	"\n"
	"  FILE       una lista salvata da Pendrel si apre come lista; gli altri\n"
	"             file si aggiungono alla lista\n"
	"  --codifica LISTA\n"
	"             codifica i file della lista senza finestra, da un terminale:\n"
	"             una riga per file, poi i file non riusciti con il motivo;\n"
	"             esce con 0 se tutti sono stati codificati, 1 se no, 2 per un\n"
	"             errore nella riga di comando. Le opzioni sono quelle di gogo:\n"
	"    -b KBPS      bit rate costante (32 ... 320)\n"
	"    -v N         bit rate variabile, qualità da 0 (la più alta) a 9\n"
	"    -m m|s|j     monofonico, stereo, joint stereo\n"
	"    -o CARTELLA  dove vanno gli MP3 (altrimenti accanto a ogni file)\n"
	"    -nopsy       senza modello psicoacustico\n"
	"    -delete      sposta ogni file nel Cestino dopo la codifica\n"
	"    -replaygain  scrive il guadagno ReplayGain del brano\n"
	"    --mantieni-cartelle\n"
	"                 con -o, ogni MP3 nella sua cartella sotto quella di -o\n"
	"    --salta-codificati\n"
	"                 non codifica di nuovo i file il cui MP3 c'è già ed è recente\n"
	"    -j N         N codifiche contemporanee (altrimenti come nelle opzioni)\n"
	"  --help     mostra questo aiuto ed esce\n"
	"  --version  mostra la versione ed esce\n"
	"  --         ciò che segue è un nome di file, anche se comincia con \"-\"\n"
	"\n"
	"Le istruzioni complete sono nel file leggimi, accanto al programma.\n";

}  // namespace

// Leaves *status untouched when it returns false, so the caller may read it only after true.
bool
answer_command_line(int argc, const char* const* argv, int* status)
{
	for (int i = 1; i < argc; i++) {
		const char* word = argv[i];
		// Ends the scan, so that "Pendrel -- --help" names a file called "--help".
		if (strcmp(word, "--") == 0)
			return false;
		if (strcmp(word, "--help") == 0) {
			fputs(kUsage, stdout);
			fputs(kHelp, stdout);
			*status = 0;
			return true;
		}
		// With "Pendrel --codifica a.prl -b 128", argc is 5 and i is 1: three words are passed on,
		// from argv[2]. Words before the option are dropped.
		if (strcmp(word, "--codifica") == 0) {
			*status = run_in_terminal(argc - i - 1, argv + i + 1);
			return true;
		}
		if (strcmp(word, "--version") == 0) {
			puts("Pendrel 1.2 (Italiano)");
			*status = 0;
			return true;
		}
		// Must follow the known options, which begin with the same two dashes. A word with a
		// single dash, such as "-b", falls through here and counts as a file name.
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
