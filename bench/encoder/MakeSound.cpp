// Writes a 16-bit stereo 44.1 kHz WAV of the given length in minutes, with
// sound that keeps an MP3 encoder as busy as music does: chords whose
// notes drift, a beat of noise bursts, and channels that differ. The same
// arguments always give the same file.
//
//   bench_make_sound OUTPUT.wav MINUTES

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sndfile.h>
#include <vector>

int
main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: bench_make_sound OUTPUT.wav MINUTES\n");
		return 2;
	}
	const int rate = 44100;
	long long frames = static_cast<long long>(atof(argv[2]) * 60 * rate);
	SF_INFO info = {};
	info.samplerate = rate;
	info.channels = 2;
	info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
	if (file == nullptr) {
		fprintf(stderr, "bench_make_sound: %s: %s\n", argv[1], sf_strerror(nullptr));
		return 1;
	}

	const double notes[] = { 220.0, 277.2, 329.6, 440.0, 554.4 };
	std::vector<short> block(rate * 2);
	unsigned noise = 1;
	double phase[5] = {};
	for (long long done = 0; done < frames; done += rate) {
		long long count = frames - done < rate ? frames - done : rate;
		for (long long i = 0; i < count; i++) {
			double t = double(done + i) / rate;
			double left = 0, right = 0;
			for (int n = 0; n < 5; n++) {
				// Each note wanders by up to a semitone over some seconds.
				double frequency = notes[n] * (1.0 + 0.06 * std::sin(t * (0.1 + 0.03 * n)));
				phase[n] += 2 * M_PI * frequency / rate;
				double value = std::sin(phase[n]) * 0.12;
				left += value * (n % 2 == 0 ? 1.0 : 0.6);
				right += value * (n % 2 == 0 ? 0.6 : 1.0);
			}
			noise = noise * 1664525u + 1013904223u;
			double burst = std::fmod(t, 0.5) < 0.05 ? 0.25 : 0.02;
			double hiss = (double(noise >> 8) / double(1u << 24) - 0.5) * burst;
			block[2 * i] = static_cast<short>((left + hiss) * 32767 * 0.8);
			block[2 * i + 1] = static_cast<short>((right - hiss) * 32767 * 0.8);
		}
		if (sf_writef_short(file, block.data(), count) != count) {
			fprintf(stderr, "bench_make_sound: %s: %s\n", argv[1], sf_strerror(file));
			sf_close(file);
			return 1;
		}
	}
	return sf_close(file) == 0 ? 0 : 1;
}
