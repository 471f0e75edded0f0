#include <private/tracker/FilePanelIcons.h>

#include <Bitmap.h>
#include <Entry.h>
#include <MimeType.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace BPrivate {

namespace {

constexpr char kUnknownType[] = "application/octet-stream";
constexpr int32 kIconPoints = 16;

std::string
lower(std::string text)
{
	for (char& c : text)
		c = char(tolower(uint8(c)));
	return text;
}

std::unique_ptr<BBitmap>
MakeBitmap(int32 pixels)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, pixels - 1, pixels - 1), B_RGBA32);
	if (bitmap->InitCheck() != B_OK)
		return nullptr;
	return bitmap;
}

// The square B_RGBA32 icon at another size: each pixel the average of the
// pixels it covers, weighted by their alpha, where the size divides; the
// nearest pixel otherwise (an icon made larger keeps its pixels square).
std::unique_ptr<BBitmap>
Resized(const BBitmap& icon, int32 pixels)
{
	int32 from = icon.Bounds().IntegerWidth() + 1;
	auto result = MakeBitmap(pixels);
	if (result == nullptr || from <= 0)
		return nullptr;
	const uint8* in = static_cast<const uint8*>(icon.Bits());
	uint8* out = static_cast<uint8*>(result->Bits());
	int32 inRow = icon.BytesPerRow();
	int32 outRow = result->BytesPerRow();
	if (from > pixels && from % pixels == 0) {
		int32 step = from / pixels;
		for (int32 y = 0; y < pixels; y++) {
			for (int32 x = 0; x < pixels; x++) {
				uint32 sum[4] = {0, 0, 0, 0};
				for (int32 dy = 0; dy < step; dy++) {
					for (int32 dx = 0; dx < step; dx++) {
						const uint8* p = in + (y * step + dy) * inRow + (x * step + dx) * 4;
						for (int c = 0; c < 3; c++)
							sum[c] += uint32(p[c]) * p[3];
						sum[3] += p[3];
					}
				}
				uint8* q = out + y * outRow + x * 4;
				for (int c = 0; c < 3; c++)
					q[c] = sum[3] == 0 ? 0 : uint8((sum[c] + sum[3] / 2) / sum[3]);
				q[3] = uint8(sum[3] / uint32(step * step));
			}
		}
		return result;
	}
	for (int32 y = 0; y < pixels; y++) {
		for (int32 x = 0; x < pixels; x++)
			memcpy(out + y * outRow + x * 4, in + (y * from / pixels) * inRow + (x * from / pixels) * 4, 4);
	}
	return result;
}

}

FilePanelIcons::FilePanelIcons(int32 scale)
	:
	fPixels(kIconPoints * std::clamp<int32>(scale, 1, 3)),
	fDevice(0),
	fInode(0)
{
}

FilePanelIcons::~FilePanelIcons() = default;

void
FilePanelIcons::SetFolder(dev_t device, ino_t inode, const std::string& path)
{
	fDevice = device;
	fInode = inode;
	fFolder = path;
}

FilePanelIcons::Icon*
FilePanelIcons::IconOfEntry(const std::string& name, bool link)
{
	entry_ref ref(fDevice, fInode, name.c_str());
	status_t status = ref.set_directory_path(fFolder.c_str());
	if (link && status == B_OK) {
		// A link shows what it names, which the link's own name need not
		// tell.
		std::string path = fFolder == "/" ? "/" + name : fFolder + "/" + name;
		char* target = realpath(path.c_str(), nullptr);
		status = target != nullptr ? get_ref_for_path(target, &ref) : status_t(B_ENTRY_NOT_FOUND);
		free(target);
	}
	BMimeType type;
	// An entry that went away, or cannot be read to be known, is of no
	// known type.
	if (status != B_OK || BMimeType::GuessMimeType(&ref, &type) != B_OK || type.Type() == nullptr)
		return IconOfType(kUnknownType);
	return IconOfType(type.Type());
}

FilePanelIcons::Icon*
FilePanelIcons::IconOfType(const std::string& type)
{
	std::string key = lower(type);
	auto found = fIcons.find(key);
	if (found == fIcons.end()) {
		Icon icon;
		if (key != kUnknownType)
			icon.normal = _Lookup(type);
		found = fIcons.emplace(key, std::move(icon)).first;
	}
	return &found->second;
}

const BBitmap*
FilePanelIcons::Bitmap(Icon* icon, bool dimmed)
{
	if (icon == nullptr || icon->normal == nullptr)
		return nullptr;
	if (!dimmed)
		return icon->normal.get();
	if (icon->dimmed == nullptr) {
		// Drawn blended, the icon shows faded on whatever lies behind it,
		// as the generic icon's greyed lines do.
		BRect bounds = icon->normal->Bounds();
		auto faded = std::make_unique<BBitmap>(bounds, B_RGBA32);
		if (faded->InitCheck() != B_OK)
			return icon->normal.get();
		memcpy(faded->Bits(), icon->normal->Bits(), size_t(faded->BitsLength()));
		uint8* bits = static_cast<uint8*>(faded->Bits());
		for (int32 i = 3; i < faded->BitsLength(); i += 4)
			bits[i] = uint8(bits[i] * 2 / 5);
		icon->dimmed = std::move(faded);
	}
	return icon->dimmed.get();
}

std::unique_ptr<BBitmap>
FilePanelIcons::_Lookup(const std::string& type)
{
	std::unique_ptr<BBitmap> icon = _InstalledIcon(type);
	if (icon != nullptr)
		return icon;
	std::string path = fDesktop.IconPath(type, fPixels);
	if (path.empty())
		return nullptr;
	icon = MakeBitmap(fPixels);
	if (icon == nullptr || desktop_icons::read_png_icon(path, icon.get()) != B_OK)
		return nullptr;
	return icon;
}

// The type's own icon, as the kit installed it: the size nearer the one
// drawn first.
std::unique_ptr<BBitmap>
FilePanelIcons::_InstalledIcon(const std::string& type)
{
	BMimeType mime(type.c_str());
	if (mime.InitCheck() != B_OK)
		return nullptr;
	const icon_size sizes[2] = {fPixels >= int32(B_LARGE_ICON) ? B_LARGE_ICON : B_MINI_ICON,
		fPixels >= int32(B_LARGE_ICON) ? B_MINI_ICON : B_LARGE_ICON};
	for (icon_size size : sizes) {
		auto icon = MakeBitmap(int32(size));
		if (icon == nullptr || mime.GetIcon(icon.get(), size) != B_OK)
			continue;
		if (int32(size) == fPixels)
			return icon;
		return Resized(*icon, fPixels);
	}
	return nullptr;
}

}
