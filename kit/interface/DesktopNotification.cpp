#include "DesktopNotification.h"

#include <private/app/SessionBus.h>
#include <private/interface/SystemPalette.h>

#include <Bitmap.h>

#include <cstring>

using BPrivate::SessionBus;

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";

// GVariant takes only valid UTF-8 (it would complain on stderr and drop
// the message otherwise): what is not becomes U+FFFD.
std::string
ValidText(const char* text)
{
	if (text == nullptr)
		return std::string();
	gchar* valid = g_utf8_make_valid(text, -1);
	std::string result(valid);
	g_free(valid);
	return result;
}

// The three characters that would start markup or an entity. Services
// that take markup show &amp; and its kin as the characters; quotes need
// no escaping there, and some services would show &apos; as it is.
std::string
EscapedMarkup(const std::string& text)
{
	std::string escaped;
	for (char c : text) {
		switch (c) {
			case '&': escaped += "&amp;"; break;
			case '<': escaped += "&lt;"; break;
			case '>': escaped += "&gt;"; break;
			default: escaped += c;
		}
	}
	return escaped;
}

// Whether the service reads the body as markup. A service that cannot say
// is taken at its word for plain text.
bool
TakesMarkup(SessionBus& bus, status_t* status)
{
	GVariant* reply = nullptr;
	*status = bus.Call(kService, kPath, kInterface, "GetCapabilities", nullptr,
		G_VARIANT_TYPE("(as)"), &reply);
	if (*status != B_OK)
		return false;
	bool markup = false;
	GVariantIter* capabilities = nullptr;
	g_variant_get(reply, "(as)", &capabilities);
	const gchar* capability;
	while (g_variant_iter_next(capabilities, "&s", &capability)) {
		if (strcmp(capability, "body-markup") == 0)
			markup = true;
	}
	g_variant_iter_free(capabilities);
	g_variant_unref(reply);
	return markup;
}

}  // namespace

BDesktopNotification::BDesktopNotification(const char* appName, const char* title,
	const char* body)
	:
	fAppName(ValidText(appName)),
	fTitle(ValidText(title)),
	fBody(ValidText(body)),
	fIconWidth(0),
	fIconHeight(0),
	fID(0)
{
}

BDesktopNotification::~BDesktopNotification()
{
}

void
BDesktopNotification::SetTitle(const char* title)
{
	fTitle = ValidText(title);
}

void
BDesktopNotification::SetBody(const char* body)
{
	fBody = ValidText(body);
}

void
BDesktopNotification::SetIconName(const char* name)
{
	fIconName = ValidText(name);
}

status_t
BDesktopNotification::SetIcon(const BBitmap* icon)
{
	if (icon == nullptr) {
		fIconWidth = fIconHeight = 0;
		fIconPixels.clear();
		return B_OK;
	}
	if (icon->InitCheck() != B_OK)
		return B_BAD_VALUE;
	color_space space = icon->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32 && space != B_CMAP8 && space != B_GRAY8)
		return B_BAD_VALUE;

	BRect bounds = icon->Bounds();
	int32 width = int32(bounds.IntegerWidth()) + 1;
	int32 height = int32(bounds.IntegerHeight()) + 1;
	int32 rowBytes = icon->BytesPerRow();
	if (width <= 0 || height <= 0 || int64(rowBytes) * height > icon->BitsLength())
		return B_BAD_VALUE;

	const uint8* bits = static_cast<const uint8*>(icon->Bits());
	const rgb_color* palette = system_palette();
	std::vector<uint8> pixels(size_t(width) * height * 4);
	uint8* out = pixels.data();
	for (int32 y = 0; y < height; y++) {
		const uint8* row = bits + size_t(y) * rowBytes;
		for (int32 x = 0; x < width; x++, out += 4) {
			switch (space) {
				case B_RGB32:
				case B_RGBA32:
					// B G R A in memory.
					out[0] = row[x * 4 + 2];
					out[1] = row[x * 4 + 1];
					out[2] = row[x * 4 + 0];
					out[3] = space == B_RGBA32 ? row[x * 4 + 3] : 255;
					break;
				case B_CMAP8:
				{
					rgb_color color = palette[row[x]];
					out[0] = color.red;
					out[1] = color.green;
					out[2] = color.blue;
					out[3] = row[x] == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 255;
					break;
				}
				default:
					out[0] = out[1] = out[2] = row[x];
					out[3] = 255;
			}
		}
	}
	fIconWidth = width;
	fIconHeight = height;
	fIconPixels = std::move(pixels);
	return B_OK;
}

status_t
BDesktopNotification::Send()
{
	SessionBus bus(kSendTimeout);
	if (bus.InitCheck() != B_OK)
		return bus.InitCheck();

	status_t status;
	bool markup = TakesMarkup(bus, &status);
	// A service that is not there, or does not answer, will not take the
	// notification either; any other failure only leaves markup unknown.
	if (status == B_NAME_NOT_FOUND || status == B_TIMED_OUT)
		return status;

	GVariantBuilder hints;
	g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
	if (!fIconPixels.empty()) {
		GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, fIconPixels.data(),
			fIconPixels.size(), 1);
		g_variant_builder_add(&hints, "{sv}", "image-data",
			g_variant_new("(iiibii@ay)", fIconWidth, fIconHeight, fIconWidth * 4, TRUE, 8, 4,
				data));
	}
	std::string body = markup ? EscapedMarkup(fBody) : fBody;
	GVariant* parameters = g_variant_new("(susss@asa{sv}i)", fAppName.c_str(), fID,
		fIconName.c_str(), fTitle.c_str(), body.c_str(), g_variant_new_strv(nullptr, 0),
		&hints, -1);

	GVariant* reply = nullptr;
	status = bus.Call(kService, kPath, kInterface, "Notify", parameters, G_VARIANT_TYPE("(u)"),
		&reply);
	if (status != B_OK)
		return status;
	g_variant_get(reply, "(u)", &fID);
	g_variant_unref(reply);
	return B_OK;
}

uint32
BDesktopNotification::ID() const
{
	return fID;
}
