#include <private/interface/TextEngine.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace BPrivate {
namespace text {

const char* const kSansFamily = "Liberation Sans";
const char* const kFallbackFamily = "DejaVu Sans";
const char* const kMonoFamily = "DejaVu Sans Mono";

namespace {

// How many measured widths to keep before starting over, and how many
// bytes of their strings: a string may be as long as kShownLimit
// characters.
constexpr size_t kWidthCacheLimit = 8192;
constexpr size_t kWidthCacheBytes = size_t(4) << 20;
// How many fonts to keep the drawing twins of (DrawingFontOf) before
// starting over: a program uses a handful.
constexpr size_t kDrawingFontLimit = 64;
// How many characters to look for among the system's fonts at most.
constexpr size_t kLookedForLimit = 4096;

// The faces the kit loads: regular, bold, italic and both of each family.
constexpr int kWeights[] = {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD};
constexpr int kSlants[] = {FC_SLANT_ROMAN, FC_SLANT_ITALIC};

bool
HasFamily(FcPattern* font, const char* family)
{
	FcChar8* name = nullptr;
	for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; i++) {
		if (strcmp(reinterpret_cast<const char*>(name), family) == 0)
			return true;
	}
	return false;
}

// The system's font closest to the face, or null. Without the
// configuration's rules only the family's own name matches it; with them
// its aliases do too.
FcPattern*
MatchFace(const char* family, int weight, int slant, bool withRules)
{
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
	FcPatternAddInteger(pattern, FC_WEIGHT, weight);
	FcPatternAddInteger(pattern, FC_SLANT, slant);
	if (withRules)
		FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* font = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	return font;
}

// Adds the file of the system's font of the face to `pinned`. The
// family is looked for by its name alone, so that no rule of the desktop
// (an alias, a preference) puts another font in its place. When the
// system lacks it, its stand-in by the rules (fontconfig's metric aliases
// give Arimo for Liberation Sans) takes its place, said once on stderr:
// text still draws, though not with the kit's metrics.
bool
AddFace(FcConfig* pinned, const char* family, int weight, int slant, bool* warned)
{
	FcPattern* font = MatchFace(family, weight, slant, false);
	if (font != nullptr && !HasFamily(font, family)) {
		FcPatternDestroy(font);
		font = MatchFace(family, weight, slant, true);
		FcChar8* standIn = nullptr;
		if (font != nullptr && !*warned
			&& FcPatternGetString(font, FC_FAMILY, 0, &standIn) == FcResultMatch) {
			fprintf(stderr, "the font %s is not installed; drawing with %s instead\n", family,
				reinterpret_cast<const char*>(standIn));
			*warned = true;
		}
	}
	if (font == nullptr)
		return false;
	FcChar8* file = nullptr;
	bool added = FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch
		&& FcConfigAppFontAddFile(pinned, file);
	FcPatternDestroy(font);
	return added;
}

// A fontconfig configuration of the kit's own that holds only the kit's
// families, found through the system's configuration. It has none of the
// system's or the user's rules, so neither the fonts installed besides
// these nor the desktop's rendering settings change what the kit draws:
// the text engine's options are the only ones. Null when none of the
// families could be found.
// The one rule of the kit's configuration: a font of bitmaps alone (a
// colour emoji font, which the system may give for a character that the
// kit's families lack) is scaled to the size asked for, rather than drawn
// at the size of its bitmaps, many lines high.
const char kScaleBitmapFonts[] = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <test name="pixelsizefixupfactor" compare="not_eq"><double>1.0</double></test>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix>
          <name>pixelsizefixupfactor</name> <double>0</double>
          <double>0</double> <name>pixelsizefixupfactor</name>
        </matrix>
      </times>
    </edit>
    <edit name="size" mode="assign">
      <divide><name>size</name><name>pixelsizefixupfactor</name></divide>
    </edit>
  </match>
</fontconfig>
)";

FcConfig*
PinnedFonts()
{
	FcConfig* pinned = FcConfigCreate();
	FcConfigParseAndLoadFromMemory(pinned, reinterpret_cast<const FcChar8*>(kScaleBitmapFonts),
		FcFalse);
	bool any = false;
	bool warned = false;
	for (const char* family : {kSansFamily, kFallbackFamily, kMonoFamily}) {
		for (int weight : kWeights) {
			for (int slant : kSlants)
				any = AddFace(pinned, family, weight, slant, &warned) || any;
		}
	}
	if (!any) {
		FcConfigDestroy(pinned);
		return nullptr;
	}
	return pinned;
}

// The file of the system's font that has the character, by the system's
// own preferences, or empty when none has it.
std::string
SystemFontFileFor(gunichar character)
{
	FcCharSet* characters = FcCharSetCreate();
	FcCharSetAddChar(characters, character);
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
	FcPatternAddCharSet(pattern, FC_CHARSET, characters);
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
	FcPatternDestroy(pattern);
	FcCharSetDestroy(characters);
	std::string file;
	for (int i = 0; fonts != nullptr && i < fonts->nfont && file.empty(); i++) {
		FcCharSet* has = nullptr;
		FcChar8* name = nullptr;
		if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch
			&& FcCharSetHasChar(has, character)
			&& FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &name) == FcResultMatch)
			file = reinterpret_cast<const char*>(name);
	}
	if (fonts != nullptr)
		FcFontSetDestroy(fonts);
	return file;
}

struct Engine {
	std::mutex lock;
	PangoFontMap* fontMap = nullptr;
	PangoContext* context = nullptr;
	// The kit's own configuration, and what was looked for beyond it.
	FcConfig* pinned = nullptr;
	std::unordered_set<gunichar> lookedFor;
	std::unordered_set<std::string> fallbackFiles;
	std::unordered_map<std::string, PangoFontDescription*> descriptions;
	std::unordered_map<std::string, font_height> heights;
	std::unordered_map<std::string, float> widths;
	size_t widthBytes = 0; // the keys' of `widths`
	std::unordered_map<cairo_scaled_font_t*, cairo_scaled_font_t*> drawingFonts;

	Engine()
	{
		// The system's configuration and its caches are read once, here.
		// A pango font map starts reading them on a thread of its own as
		// it is made, and the kit's faces are looked for in them at the
		// same time: two threads each read the whole configuration, side
		// by side, and one copy was thrown away. Read first, pango's
		// thread finds them ready.
		FcInit();
		fontMap = pango_cairo_font_map_new();
		// Kept, as the engine is, for the life of the process: fallback
		// fonts join it later.
		pinned = PinnedFonts();
		if (pinned != nullptr && !PANGO_IS_FC_FONT_MAP(fontMap)) {
			FcConfigDestroy(pinned);
			pinned = nullptr;
		}
		if (pinned != nullptr)
			pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), pinned);
		context = pango_font_map_create_context(fontMap);
		cairo_font_options_t* options = cairo_font_options_create();
		cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
		cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
		cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
		cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
		pango_cairo_context_set_font_options(context, options);
		cairo_font_options_destroy(options);
		pango_cairo_context_set_resolution(context, 72);
		pango_context_set_language(context, pango_language_from_string("it"));
	}

	// Characters that none of the kit's families has (a Japanese file
	// name) draw with the system's font for them, loaded the first time
	// one is met: the kit's families keep every character they have.
	// True when a font was added; what was measured before is forgotten.
	bool AddFallbacksFor(const std::vector<gunichar>& missing)
	{
		if (pinned == nullptr)
			return false;
		bool added = false;
		for (gunichar character : missing) {
			if (lookedFor.size() >= kLookedForLimit || !lookedFor.insert(character).second)
				continue;
			std::string file = SystemFontFileFor(character);
			if (file.empty() || !fallbackFiles.insert(file).second)
				continue;
			added = FcConfigAppFontAddFile(pinned, reinterpret_cast<const FcChar8*>(file.c_str()))
				|| added;
		}
		if (added) {
			pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
			widths.clear();
			widthBytes = 0;
		}
		return added;
	}

	void ForgetDrawingFonts()
	{
		for (auto& [measuring, drawing] : drawingFonts) {
			cairo_scaled_font_destroy(drawing);
			cairo_scaled_font_destroy(measuring);
		}
		drawingFonts.clear();
	}
};

Engine&
TheEngine()
{
	// Never destroyed: windows may draw while the process exits.
	static Engine* sEngine = new Engine();
	return *sEngine;
}

std::string
KeyOf(const BFont& font)
{
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	std::string key = family;
	key += '\x01';
	key += std::to_string(font.Face());
	key += '\x01';
	key += std::to_string(font.Size());
	return key;
}

PangoFontDescription*
DescriptionOf(Engine& engine, const BFont& font, const std::string& key)
{
	auto it = engine.descriptions.find(key);
	if (it != engine.descriptions.end())
		return it->second;
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	// The kit's sans and then DejaVu Sans stand in for what the family
	// lacks, in that order, whatever the family.
	std::string families = family;
	for (const char* fallback : {kSansFamily, kFallbackFamily}) {
		if (strcmp(family, fallback) != 0) {
			families += ',';
			families += fallback;
		}
	}
	PangoFontDescription* description = pango_font_description_new();
	pango_font_description_set_family(description, families.c_str());
	pango_font_description_set_weight(description,
		(font.Face() & B_BOLD_FACE) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
	pango_font_description_set_style(description,
		(font.Face() & B_ITALIC_FACE) != 0 ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
	pango_font_description_set_absolute_size(description, font.Size() * PANGO_SCALE);
	engine.descriptions[key] = description;
	return description;
}

// The length of the longest prefix of whole UTF-8 characters, at most
// length bytes and kShownLimit characters, stopping at a NUL.
int32
ShownLength(const char* text, int32 length)
{
	int32 end = 0;
	int32 characters = 0;
	for (; end < length && text[end] != 0; end++) {
		if ((uint8(text[end]) & 0xc0) != 0x80 && characters++ == kShownLimit)
			break;
	}
	if (end == 0)
		return 0;
	int32 last = end - 1;
	while (last > 0 && (uint8(text[last]) & 0xc0) == 0x80)
		last--;
	uint8 lead = uint8(text[last]);
	int32 need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
	return end - last < need ? last : end;
}

PangoLayout*
NewLayout(Engine& engine, PangoFontDescription* description, const char* text, int32 length)
{
	PangoLayout* layout = pango_layout_new(engine.context);
	pango_layout_set_font_description(layout, description);
	pango_layout_set_single_paragraph_mode(layout, TRUE);
	// Labels may hold bytes that are not UTF-8 (a Latin-1 file name);
	// pango draws them as unknown glyphs but complains on stderr at every
	// frame, so they go to it as U+FFFD, which it draws the same.
	if (g_utf8_validate(text, length, nullptr)) {
		pango_layout_set_text(layout, text, length);
	} else {
		gchar* valid = g_utf8_make_valid(text, length);
		pango_layout_set_text(layout, valid, -1);
		g_free(valid);
	}
	// BeOS drew every character on its own: no ligatures.
	PangoAttrList* attributes = pango_attr_list_new();
	pango_attr_list_insert(attributes, pango_attr_font_features_new("liga 0, clig 0"));
	pango_layout_set_attributes(layout, attributes);
	pango_attr_list_unref(attributes);
	return layout;
}

// The characters that the layout draws as boxes.
std::vector<gunichar>
MissingCharacters(PangoLayout* layout)
{
	std::vector<gunichar> missing;
	if (pango_layout_get_unknown_glyphs_count(layout) == 0)
		return missing;
	PangoLayoutIter* iter = pango_layout_get_iter(layout);
	do {
		PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
		if (run == nullptr)
			continue;
		for (int i = 0; i < run->glyphs->num_glyphs; i++) {
			PangoGlyph glyph = run->glyphs->glyphs[i].glyph;
			if ((glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0)
				missing.push_back(glyph & ~PANGO_GLYPH_UNKNOWN_FLAG);
		}
	} while (pango_layout_iter_next_run(iter));
	pango_layout_iter_free(iter);
	return missing;
}

// The text laid out in the font, with the system's fonts for what the
// kit's lack.
PangoLayout*
LayoutOf(Engine& engine, PangoFontDescription* description, const char* text, int32 length)
{
	PangoLayout* layout = NewLayout(engine, description, text, length);
	if (engine.AddFallbacksFor(MissingCharacters(layout))) {
		g_object_unref(layout);
		layout = NewLayout(engine, description, text, length);
	}
	return layout;
}

// The scaled font that draws the glyphs `font` measured: the same face,
// size and hinting, with hinted metrics. Slight hinting moves a glyph's
// outline to whole pixels, at times a little outside its unhinted box
// (Liberation Sans's capitals at 10 px gain a row at the top). Cairo
// bounds what it draws through a mask by the glyphs' boxes, and it draws
// so when the glyphs of a call overlap, as a kerned pair's do ("Ta",
// "Te"), or the clip cuts them: with unhinted boxes that row was lost from
// every glyph of the string (a leading T without its crossbar). Hinted
// boxes are whole pixels around the drawn outline; the glyphs stay where
// the unhinted metrics put them. Null when cairo cannot make it.
cairo_scaled_font_t*
DrawingFontOf(Engine& engine, PangoFont* font)
{
	cairo_scaled_font_t* measuring = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
	if (measuring == nullptr)
		return nullptr;
	auto it = engine.drawingFonts.find(measuring);
	if (it != engine.drawingFonts.end())
		return it->second;
	cairo_matrix_t fontMatrix;
	cairo_matrix_t ctm;
	cairo_scaled_font_get_font_matrix(measuring, &fontMatrix);
	cairo_scaled_font_get_ctm(measuring, &ctm);
	cairo_font_options_t* options = cairo_font_options_create();
	cairo_scaled_font_get_font_options(measuring, options);
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
	cairo_scaled_font_t* drawing = cairo_scaled_font_create(
		cairo_scaled_font_get_font_face(measuring), &fontMatrix, &ctm, options);
	cairo_font_options_destroy(options);
	if (cairo_scaled_font_status(drawing) != CAIRO_STATUS_SUCCESS) {
		cairo_scaled_font_destroy(drawing);
		return nullptr;
	}
	if (engine.drawingFonts.size() >= kDrawingFontLimit)
		engine.ForgetDrawingFonts();
	// The measuring font is held so that its address names it alone.
	engine.drawingFonts[cairo_scaled_font_reference(measuring)] = drawing;
	return drawing;
}

// Draws the single line of the layout with its top left corner at (x, top).
void
ShowLine(Engine& engine, cairo_t* context, PangoLayout* layout, double x, double top,
	double runAlpha = 1)
{
	std::vector<cairo_glyph_t> glyphs;
	PangoLayoutIter* iter = pango_layout_get_iter(layout);
	do {
		PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
		if (run == nullptr)
			continue;
		PangoRectangle logical;
		pango_layout_iter_get_run_extents(iter, nullptr, &logical);
		double left = x + double(logical.x) / PANGO_SCALE;
		double baseline = top + double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
		PangoGlyphString* shaped = run->glyphs;
		// A styled layout gives each run its colour; a plain one draws in
		// the source the caller set.
		for (GSList* extra = run->item->analysis.extra_attrs; extra != nullptr; extra = extra->next) {
			auto attribute = static_cast<PangoAttribute*>(extra->data);
			if (attribute->klass->type != PANGO_ATTR_FOREGROUND)
				continue;
			const PangoColor& color = reinterpret_cast<PangoAttrColor*>(attribute)->color;
			cairo_set_source_rgba(context, color.red / 65535.0, color.green / 65535.0,
				color.blue / 65535.0, runAlpha);
		}
		cairo_scaled_font_t* drawing = DrawingFontOf(engine, run->item->analysis.font);
		bool unknown = false;
		for (int i = 0; i < shaped->num_glyphs; i++)
			unknown = unknown || (shaped->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0;
		if (drawing == nullptr || unknown) {
			// Pango draws the boxes of characters no font has.
			cairo_move_to(context, left, baseline);
			pango_cairo_show_glyph_string(context, run->item->analysis.font, shaped);
			continue;
		}
		glyphs.clear();
		int pen = 0;
		for (int i = 0; i < shaped->num_glyphs; i++) {
			const PangoGlyphInfo& glyph = shaped->glyphs[i];
			if (glyph.glyph != PANGO_GLYPH_EMPTY) {
				glyphs.push_back({glyph.glyph,
					left + double(pen + glyph.geometry.x_offset) / PANGO_SCALE,
					baseline + double(glyph.geometry.y_offset) / PANGO_SCALE});
			}
			pen += glyph.geometry.width;
		}
		cairo_set_scaled_font(context, drawing);
		cairo_show_glyphs(context, glyphs.data(), int(glyphs.size()));
	} while (pango_layout_iter_next_run(iter));
	pango_layout_iter_free(iter);
}

// The text laid out with each run's font and colour as attributes.
PangoLayout*
NewStyledLayout(Engine& engine, const char* text, int32 length, const StyledRun* runs,
	int32 count)
{
	PangoLayout* layout = pango_layout_new(engine.context);
	pango_layout_set_font_description(layout,
		DescriptionOf(engine, runs[0].font, KeyOf(runs[0].font)));
	pango_layout_set_single_paragraph_mode(layout, TRUE);
	pango_layout_set_text(layout, text, length);
	PangoAttrList* attributes = pango_attr_list_new();
	pango_attr_list_insert(attributes, pango_attr_font_features_new("liga 0, clig 0"));
	for (int32 i = 0; i < count; i++) {
		const StyledRun& run = runs[i];
		guint start = guint(std::clamp<int32>(run.start, 0, length));
		guint end = guint(std::clamp<int32>(run.end, 0, length));
		if (end <= start)
			continue;
		PangoAttribute* font = pango_attr_font_desc_new(
			DescriptionOf(engine, run.font, KeyOf(run.font)));
		font->start_index = start;
		font->end_index = end;
		pango_attr_list_insert(attributes, font);
		PangoAttribute* color = pango_attr_foreground_new(guint16(run.color.red * 257),
			guint16(run.color.green * 257), guint16(run.color.blue * 257));
		color->start_index = start;
		color->end_index = end;
		pango_attr_list_insert(attributes, color);
	}
	pango_layout_set_attributes(layout, attributes);
	pango_attr_list_unref(attributes);
	return layout;
}

PangoLayout*
StyledLayoutOf(Engine& engine, const char* text, int32 length, const StyledRun* runs,
	int32 count)
{
	PangoLayout* layout = NewStyledLayout(engine, text, length, runs, count);
	if (engine.AddFallbacksFor(MissingCharacters(layout))) {
		g_object_unref(layout);
		layout = NewStyledLayout(engine, text, length, runs, count);
	}
	return layout;
}

// What pango is handed of styled text: whole UTF-8 characters up to the
// shown limit, or nothing when the text is not UTF-8 or has no runs.
int32
StyledLength(const char* text, int32 length, const StyledRun* runs, int32 count)
{
	if (text == nullptr || length <= 0 || runs == nullptr || count <= 0)
		return 0;
	length = ShownLength(text, length);
	if (!g_utf8_validate(text, length, nullptr))
		return 0;
	return length;
}

}

void
Prepare()
{
	Engine& engine = TheEngine();
	std::lock_guard<std::mutex> lock(engine.lock);
	// The first line laid out loads the face and its shaper; the plain
	// font's face is the one every window needs first.
	PangoFontDescription* description = pango_font_description_new();
	pango_font_description_set_family(description, kSansFamily);
	pango_font_description_set_absolute_size(description, 10 * PANGO_SCALE);
	PangoLayout* layout = NewLayout(engine, description, "Cartella", 8);
	PangoRectangle logical;
	pango_layout_get_extents(layout, nullptr, &logical);
	g_object_unref(layout);
	pango_font_description_free(description);
}

float
Width(const BFont& font, const char* text, int32 length)
{
	if (text == nullptr || length <= 0)
		return 0;
	length = ShownLength(text, length);
	if (length == 0)
		return 0;
	Engine& engine = TheEngine();
	std::lock_guard<std::mutex> lock(engine.lock);
	std::string fontKey = KeyOf(font);
	std::string key = fontKey;
	key += '\x02';
	key.append(text, size_t(length));
	auto it = engine.widths.find(key);
	if (it != engine.widths.end())
		return it->second;

	PangoLayout* layout = LayoutOf(engine, DescriptionOf(engine, font, fontKey), text, length);
	PangoRectangle logical;
	pango_layout_get_extents(layout, nullptr, &logical);
	g_object_unref(layout);
	float width = float(logical.width) / PANGO_SCALE;
	if (engine.widths.size() >= kWidthCacheLimit || engine.widthBytes + key.size() > kWidthCacheBytes) {
		engine.widths.clear();
		engine.widthBytes = 0;
	}
	engine.widthBytes += key.size();
	engine.widths[key] = width;
	return width;
}

std::string
FamilyDrawing(const BFont& font, const char* text, int32 length)
{
	if (text == nullptr || length <= 0)
		return std::string();
	length = ShownLength(text, length);
	if (length == 0)
		return std::string();
	Engine& engine = TheEngine();
	std::lock_guard<std::mutex> lock(engine.lock);
	PangoLayout* layout = LayoutOf(engine, DescriptionOf(engine, font, KeyOf(font)), text, length);
	std::string family;
	PangoLayoutIter* iter = pango_layout_get_iter(layout);
	PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
	if (run != nullptr && run->item->analysis.font != nullptr) {
		PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
		if (const char* name = pango_font_description_get_family(description))
			family = name;
		pango_font_description_free(description);
	}
	pango_layout_iter_free(iter);
	g_object_unref(layout);
	return family;
}

void
Height(const BFont& font, font_height* height)
{
	Engine& engine = TheEngine();
	std::lock_guard<std::mutex> lock(engine.lock);
	std::string key = KeyOf(font);
	auto it = engine.heights.find(key);
	if (it != engine.heights.end()) {
		*height = it->second;
		return;
	}
	PangoFontMetrics* metrics = pango_context_get_metrics(engine.context,
		DescriptionOf(engine, font, key), pango_context_get_language(engine.context));
	font_height result;
	result.ascent = float(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
	result.descent = float(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
	float total = float(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
	result.leading = total > result.ascent + result.descent ? total - result.ascent - result.descent : 0;
	pango_font_metrics_unref(metrics);
	engine.heights[key] = result;
	*height = result;
}

float
Draw(_cairo* context, const BFont& font, const char* text, int32 length, double x,
	double baseline, rgb_color color)
{
	if (text == nullptr || length <= 0)
		return 0;
	length = ShownLength(text, length);
	if (length == 0)
		return 0;
	Engine& engine = TheEngine();
	std::lock_guard<std::mutex> lock(engine.lock);
	PangoLayout* layout = LayoutOf(engine, DescriptionOf(engine, font, KeyOf(font)), text, length);
	PangoRectangle logical;
	pango_layout_get_extents(layout, nullptr, &logical);
	double layoutBaseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
	cairo_save(context);
	cairo_set_source_rgba(context, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
		color.alpha / 255.0);
	ShowLine(engine, context, layout, x, baseline - layoutBaseline);
	cairo_restore(context);
	g_object_unref(layout);
	return float(logical.width) / PANGO_SCALE;
}

float
StyledWidth(const char* text, int32 length, const StyledRun* runs, int32 count)
{
	length = StyledLength(text, length, runs, count);
	if (length == 0)
		return 0;
	Engine& engine = TheEngine();
	std::lock_guard<std::mutex> lock(engine.lock);
	std::string key;
	for (int32 i = 0; i < count; i++) {
		key += KeyOf(runs[i].font);
		key += '\x03';
		key += std::to_string(runs[i].start) + ',' + std::to_string(runs[i].end) + ','
			+ std::to_string(runs[i].color.red) + ',' + std::to_string(runs[i].color.green) + ','
			+ std::to_string(runs[i].color.blue);
		key += '\x03';
	}
	key += '\x02';
	key.append(text, size_t(length));
	auto it = engine.widths.find(key);
	if (it != engine.widths.end())
		return it->second;
	PangoLayout* layout = StyledLayoutOf(engine, text, length, runs, count);
	PangoRectangle logical;
	pango_layout_get_extents(layout, nullptr, &logical);
	g_object_unref(layout);
	float width = float(logical.width) / PANGO_SCALE;
	if (engine.widths.size() >= kWidthCacheLimit || engine.widthBytes + key.size() > kWidthCacheBytes) {
		engine.widths.clear();
		engine.widthBytes = 0;
	}
	engine.widthBytes += key.size();
	engine.widths[key] = width;
	return width;
}

float
DrawStyled(_cairo* context, const char* text, int32 length, const StyledRun* runs, int32 count,
	double x, double baseline, uint8 alpha)
{
	length = StyledLength(text, length, runs, count);
	if (length == 0)
		return 0;
	Engine& engine = TheEngine();
	std::lock_guard<std::mutex> lock(engine.lock);
	PangoLayout* layout = StyledLayoutOf(engine, text, length, runs, count);
	PangoRectangle logical;
	pango_layout_get_extents(layout, nullptr, &logical);
	double layoutBaseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
	cairo_save(context);
	const rgb_color& first = runs[0].color;
	cairo_set_source_rgba(context, first.red / 255.0, first.green / 255.0, first.blue / 255.0,
		alpha / 255.0);
	ShowLine(engine, context, layout, x, baseline - layoutBaseline, alpha / 255.0);
	cairo_restore(context);
	g_object_unref(layout);
	return float(logical.width) / PANGO_SCALE;
}

}
}

// The font and desktop libraries keep caches for the life of the process
// that LeakSanitizer would report at exit (fontconfig's configuration, the
// D-Bus connection SDL opens); they are not the kit's to free. Pango loads
// fontconfig on a thread of its own, and the two libraries, built without
// ThreadSanitizer, look racy to it; so does HarfBuzz, which frees at exit
// the languages that the thread loading the fonts at the start (Prepare)
// looked up. Cairo hands the clips and states one
// window's thread frees to another's through lock-free pools, which the
// sanitizer cannot see either; no cairo object is shared between windows.
// The sanitizer runtimes read these lists when the program is built with
// them.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n"
		"leak:libdbus-1.so\n";
}

extern "C" const char*
__tsan_default_suppressions()
{
	return "race:libfontconfig.so\n"
		"race:libglib-2.0.so\n"
		"race:libcairo.so\n"
		"race:libharfbuzz.so\n"
		"race:FcInit\n";
}
