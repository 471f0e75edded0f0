// Writes the resource archive that the translation tests' program carries,
// so that they can read pictures from the application's resources:
//
//   'PNG ' 1 "quadranti.png"  the picture as a PNG
//   'bits' 2 "quadranti"      the picture as a B_TRANSLATOR_BITMAP stream
//   'bits' 3 "rotto"          the first half of the PNG
//
//   make_translation_resources ARCHIVE

#include "Fixtures.h"

#include <Bitmap.h>
#include <BitmapStream.h>

#include <private/storage/ResourceArchive.h>

#include <cstdio>

int
main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "uso: %s ARCHIVIO\n", argv[0]);
		return 2;
	}
	std::vector<uint8> png = fixtures::saved("png");

	BBitmap* bitmap = new BBitmap(BRect(0, 0, fixtures::kSide - 1, fixtures::kSide - 1), B_RGB32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < fixtures::kSide; y++) {
		for (int32 x = 0; x < fixtures::kSide; x++) {
			fixtures::Color c = fixtures::pixel_of(x, y);
			uint8* p = bits + y * bitmap->BytesPerRow() + x * 4;
			p[0] = c.blue;
			p[1] = c.green;
			p[2] = c.red;
			p[3] = 255;
		}
	}
	BBitmapStream stream(bitmap);
	std::vector<uint8> raw(size_t(stream.Size()));
	if (png.empty() || stream.ReadAt(0, raw.data(), raw.size()) != ssize_t(raw.size())) {
		fprintf(stderr, "%s: immagini non create\n", argv[0]);
		return 1;
	}

	std::vector<resource_archive::Resource> resources(3);
	resources[0] = {'PNG ', 1, "quadranti.png", png};
	resources[1] = {'bits', 2, "quadranti", raw};
	resources[2] = {'bits', 3, "rotto", std::vector<uint8>(png.begin(), png.begin() + long(png.size() / 2))};
	std::vector<uint8> archive = resource_archive::write_archive(resources);
	FILE* file = fopen(argv[1], "wb");
	if (file == nullptr || fwrite(archive.data(), 1, archive.size(), file) != archive.size()
		|| fclose(file) != 0) {
		fprintf(stderr, "%s: %s non scritto\n", argv[0], argv[1]);
		return 1;
	}
	return 0;
}
