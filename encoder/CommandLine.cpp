/*
 * Turns gogo's argument words into settings in one pass from left to right, and prints the help
 * text. Parse() sorts each word into option, option value or input file, and hands every problem
 * to _Fail(), which keeps only the first. The pass goes on after a failure, and checks that need
 * the whole line run after it. Success is simply an error text that is still empty. The bit rate
 * table serves the parser, its error message and the help alike, so the three agree.
 */
#include "CommandLine.h"

#include <cstdio>
#include <cstring>

// _ParseBitRate() refuses texts longer than three digits, so a rate of 1000 or more here could
// never be chosen. The count lives in the header and must match: with too few values the rest
// would be 0, and "-b 0" would pass.
const int CommandLine::kBitRates[kBitRateCount]
	= { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };


static std::string
BitRateList()
{
	std::string list;
	for (int i = 0; i < CommandLine::kBitRateCount; i++) {
		if (i > 0)
			list += ", ";
		list += std::to_string(CommandLine::kBitRates[i]);
	}
	return list;
}


// Nothing is reset here: the settings start from the field defaults, so an object serves for one
// command line.
bool
CommandLine::Parse(int argc, const char* const* argv)
{
	bool optionsEnded = false;
	bool haveInput = false;
	for (int i = 1; i < argc; i++) {
		const char* word = argv[i];
		// Past "--" a word is a file name, whatever it looks like: a file
		// called "--help" is encoded, not answered with the help.
		if (!optionsEnded && strcmp(word, "--help") == 0) {
			// Returns at once, without looking at fError, so "-x --help" still succeeds and shows
			// the help. The test comes before the one for words after the input, so "song.wav
			// --help" works too.
			fAction = SHOW_HELP;
			return true;
		}
		if (!optionsEnded && strcmp(word, "--version") == 0) {
			fAction = SHOW_VERSION;
			return true;
		}
		// A lone "-" and an empty word both count as file names. For an empty word the test stops
		// at word[0], so nothing past its end is read.
		bool isOption = !optionsEnded && word[0] == '-' && word[1] != '\0';
		if (!isOption) {
			if (haveInput)
				_Fail(std::string("argomento inatteso \"") + word
					+ "\" dopo il file da codificare: le opzioni vanno prima del file, e il file è uno solo");
			else {
				// haveInput, not fInput, tells whether a file was given, because an empty word
				// leaves fInput empty as well.
				fInput = word;
				haveInput = true;
			}
			continue;
		}
		// The option's value is not skipped here: in "song.wav -b 128" the 128 comes round as a
		// second file, but its message is dropped because the one about -b came first.
		if (haveInput) {
			_Fail(std::string("opzione ") + word + " dopo il file da codificare: le opzioni vanno prima del file");
			continue;
		}

		if (strcmp(word, "--") == 0) {
			optionsEnded = true;
		} else if (strcmp(word, "-nopsy") == 0) {
			fNoPsychoacoustics = true;
		} else if (strcmp(word, "-replaygain") == 0) {
			fReplayGain = true;
		} else if (strcmp(word, "-delete") == 0) {
			fDeleteInput = true;
		} else if (strcmp(word, "-b") == 0 || strcmp(word, "-m") == 0 || strcmp(word, "-o") == 0
			|| strcmp(word, "-v") == 0) {
			if (i + 1 >= argc) {
				_Fail(std::string(word) + " richiede un valore");
				continue;
			}
			// Takes the next word as the value whatever it looks like: "-o --help" names a folder
			// "--help" and shows no help.
			const char* value = argv[++i];
			if (word[1] == 'b') {
				// Tells "-b 128" from the default of 128, which the check against -v below could
				// not do from fBitRate alone.
				fHasBitRate = true;
				if (!_ParseBitRate(value))
					_Fail(std::string("bitrate ") + value + " non valido: si sceglie tra " + BitRateList() + " kbit/s");
			} else if (word[1] == 'v') {
				// Exactly one digit passes, so "10" and "-1" are refused and a parsed quality
				// can't be mistaken for kConstantBitRate, which is -1.
				if (value[0] >= '0' && value[0] <= '9' && value[1] == '\0')
					fVbrQuality = value[0] - '0';
				else
					_Fail(std::string("qualità ") + value + " non valida per -v: si sceglie tra 0 (la migliore) e 9");
			} else if (word[1] == 'm') {
				if (strcmp(value, "m") == 0)
					fMode = MODE_MONO;
				else if (strcmp(value, "s") == 0)
					fMode = MODE_STEREO;
				else if (strcmp(value, "j") == 0)
					fMode = MODE_JOINT_STEREO;
				else
					_Fail(std::string("modalità ") + value + " non valida: si sceglie tra m (mono), s (stereo), j (joint stereo)");
			} else {
				if (value[0] == '\0')
					_Fail("-o richiede una cartella, non un testo vuoto");
				fOutputFolder = value;
				fHasOutputFolder = true;
			}
		} else {
			_Fail(std::string("opzione sconosciuta ") + word + " (gogo --help le elenca)");
		}
	}
	// Checked after the loop so that the order of -b and -v does not matter.
	if (fHasBitRate && fVbrQuality != kConstantBitRate)
		_Fail("-b e -v non vanno insieme: -b KBPS codifica a bitrate costante, -v N a bitrate variabile; se ne sceglie uno");
	if (!haveInput)
		_Fail("nessun file da codificare (gogo --help spiega come usarlo)");
	return fError.empty();
}


// Later causes are often consequences of the first, so they are dropped. The cause must not be
// empty, since Parse() takes an empty fError for success.
void
CommandLine::_Fail(const std::string& cause)
{
	if (fError.empty())
		fError = cause;
}


// Leaves fBitRate alone unless the value is in the table. Leading zeros are accepted: "064" gives
// 64.
bool
CommandLine::_ParseBitRate(const char* text)
{
	// Only plain decimal digits: "128" is a rate, "+128", " 128" and
	// "128k" are not.
	size_t length = strlen(text);
	// Three digits reach at most 999, so the sum below can't overflow.
	if (length == 0 || length > 3)
		return false;
	int value = 0;
	for (size_t i = 0; i < length; i++) {
		if (text[i] < '0' || text[i] > '9')
			return false;
		value = value * 10 + (text[i] - '0');
	}
	for (int rate : kBitRates) {
		if (rate == value) {
			fBitRate = value;
			return true;
		}
	}
	return false;
}


void
CommandLine::PrintHelp()
{
	// This is a printf format with a single %s, filled by the rate list at the end; a literal
	// percent sign added to the text must be written as two.
	printf(
		"Uso: gogo [-b KBPS | -v N] [-m m|s|j] [-o CARTELLA] [-replaygain] [-nopsy]\n"
		"          [-delete] FILE\n"
		"\n"
		"Codifica un file audio in un file MP3, a bitrate costante o variabile.\n"
		"FILE è un qualunque file che libsndfile sa leggere (WAV a 8, 16, 24 o 32\n"
		"bit o in virgola mobile, AIFF, FLAC, Ogg Vorbis, Opus, ...); un file con\n"
		"più di due canali (5.1, 7.1, ...) viene mixato in stereo come dice la\n"
		"raccomandazione ITU-R BS.775: centro e canali surround a -3 dB, il\n"
		"canale LFE tralasciato, il tutto abbassato quanto basta perché il mix\n"
		"non possa saturare. I tag di FILE (titolo, artista, album, artista\n"
		"dell'album, data, traccia e disco col loro totale, genere, commento,\n"
		"compositore, i valori REPLAYGAIN_* e la copertina) passano nei tag ID3\n"
		"dell'MP3. L'MP3 prende il nome di FILE con l'ultima estensione sostituita\n"
		"da .mp3 e va accanto a FILE, o in CARTELLA; un file già esistente con\n"
		"quel nome viene sostituito quando il nuovo è completo.\n"
		"\n"
		"  -b KBPS     bitrate in kbit/s, 128 se non indicato, uno tra\n"
		"              %s.\n"
		"              Sotto i 32 kHz di campionamento i bitrate più alti non si\n"
		"              possono avere: da 16 a 24 kHz al massimo 160, da 8 a 12 kHz\n"
		"              al massimo 64, e una scelta più alta viene ridotta a quello.\n"
		"  -v N        bitrate variabile, come lame -V N: N va da 0 (la qualità\n"
		"              migliore, i file più grandi) a 9 (i più piccoli); non va\n"
		"              insieme a -b. Da -v 7 in su la libreria può abbassare la\n"
		"              frequenza di campionamento (un file a 44,1 kHz esce a 32 kHz\n"
		"              con -v 7, a 22,05 kHz con -v 9). Con -v il modello\n"
		"              psicoacustico resta acceso, perché è lui a decidere i bit di\n"
		"              ogni frame: -nopsy vi spegne solo la modellazione del rumore,\n"
		"              come lame -q 9 -V N.\n"
		"  -m MODO     m mono (un file stereo viene mixato in mono), s stereo,\n"
		"              j joint stereo; se non indicato, joint stereo per un file\n"
		"              stereo e mono per uno mono.\n"
		"  -o CARTELLA la cartella che riceve l'MP3; deve esistere.\n"
		"  -replaygain calcola il guadagno ReplayGain della traccia e lo scrive\n"
		"              nell'intestazione LAME dell'MP3, come fa lame senza\n"
		"              --noreplaygain; i lettori lo usano per suonare i brani allo\n"
		"              stesso volume. Rallenta un po' la codifica.\n"
		"  -nopsy      spegne il modello psicoacustico: l'impostazione più veloce,\n"
		"              che però non nasconde più il rumore di codifica dove l'orecchio\n"
		"              non lo sente. A pari bitrate il suono è chiaramente peggiore.\n"
		"  -delete     sposta FILE nel cestino, ma solo quando l'MP3 è completo e al\n"
		"              sicuro sul disco: in quello della cartella personale, o in\n"
		"              quello del suo disco (.Trash-UID) per un file di un altro disco.\n"
		"              Dove nessun cestino lo può accogliere (un disco di sistema come\n"
		"              un tmpfs, un cestino in sola lettura) lo elimina\n"
		"              definitivamente, e lo dice.\n"
		"  --          fine delle opzioni (per un FILE che comincia con -).\n"
		"  --help      mostra questo testo.\n"
		"  --version   mostra la versione di gogo e delle sue librerie.\n"
		"\n"
		"Una frequenza di campionamento che l'MP3 non prevede (per esempio 96 kHz)\n"
		"viene convertita nella più vicina che prevede. Durante la codifica l'MP3\n"
		"si scrive in un file senza nome nella cartella di destinazione, che prende\n"
		"un nome nascosto, .NOME.mp3.gogo-XXXXXX, solo per sostituire un file già\n"
		"esistente (e fin dall'inizio dove il file system non ha file senza nome);\n"
		"se gogo viene fermato, col nome finale non resta nulla, e il prossimo gogo\n"
		"che scrive nella cartella rimuove il file nascosto lasciato da uno ucciso.\n"
		"\n"
		"Esce con 0 se riesce; se non riesce stampa una riga col nome del file e la\n"
		"causa, lascia FILE com'era ed esce con 1 (2 per argomenti sbagliati).\n",
		BitRateList().c_str());
}
