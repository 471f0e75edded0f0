/*
 * Renders an alert's icon into a new bitmap by testing sample points against a stack of shapes.
 * LayersFor() turns the alert type into a list of layers, each a distance function, a growth and a
 * paint. AlertIcon::Create() maps the samples of each pixel into the design square and blends the
 * covering layers in list order, so a later layer lies over an earlier one. Shapes and paints are
 * closures that hold their numbers by value and share no state.
 */
#include <private/interface/AlertIcon.h>

#include <Alert.h>

#include <Bitmap.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace BPrivate {

namespace {

// Shapes are laid out on a 32-unit square whatever the bitmap's size.
const float kDesignSize = 32;
const int kSamples = 4;

struct Color {
	float red, green, blue, alpha; // 0 to 1
};

typedef std::function<float(float x, float y)> Distance; // negative inside
typedef std::function<Color(float x, float y)> Paint;

struct Layer {
	Distance distance;
	// A point is covered while its distance is at most this. With 1, a shape reaches one design
	// unit further out and shows as an outline around the same shape drawn with 0.
	float grow; // the shape taken this much larger
	Paint paint;
};

Paint
Flat(uint8 red, uint8 green, uint8 blue, float alpha = 1)
{
	Color color = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
	return [color](float, float) { return color; };
}

// From top to bottom of the icon, the light coming from above as on BeOS.
Paint
Vertical(uint8 r0, uint8 g0, uint8 b0, uint8 r1, uint8 g1, uint8 b1, float top, float bottom)
{
	return [=](float, float y) {
		// The clamp holds the end colours above top and below bottom, which must differ. With red
		// going from 240 to 176 between 3 and 27, y = 15 gives t = 0.5 and red 208; the uint8
		// values are promoted to int, so r1 - r0 may be negative.
		float t = std::clamp((y - top) / (bottom - top), 0.0f, 1.0f);
		return Color{(r0 + (r1 - r0) * t) / 255.0f, (g0 + (g1 - g0) * t) / 255.0f,
			(b0 + (b1 - b0) * t) / 255.0f, 1.0f};
	};
}

Distance
Circle(float cx, float cy, float radius)
{
	return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Distance
Box(float left, float top, float right, float bottom)
{
	float cx = (left + right) / 2, cy = (top + bottom) / 2;
	float hw = (right - left) / 2, hh = (bottom - top) / 2;
	// The larger overshoot of the two axes, not the Euclidean distance, so a grown box keeps
	// square corners.
	return [=](float x, float y) { return std::max(std::fabs(x - cx) - hw, std::fabs(y - cy) - hh); };
}

Distance
Octagon(float cx, float cy, float radius)
{
	return [=](float x, float y) {
		float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
		// The sum bounds the diagonal sides, and radius reaches to a side, not to a corner. At
		// (10, 10) from the centre with radius 13.5, 20 / 1.414 is 14.14, so the point is outside
		// though both axes are within.
		return std::max({dx, dy, (dx + dy) / std::sqrt(2.0f)}) - radius;
	};
}

// A convex polygon: the largest distance past any of its edges.
Distance
Polygon(std::vector<std::pair<float, float>> points)
{
	float cx = 0, cy = 0;
	for (auto& p : points) {
		cx += p.first;
		cy += p.second;
	}
	cx /= float(points.size());
	cy /= float(points.size());
	struct Edge { float px, py, nx, ny; };
	std::vector<Edge> edges;
	for (size_t i = 0; i < points.size(); i++) {
		auto p = points[i];
		auto q = points[(i + 1) % points.size()];
		float nx = q.second - p.second, ny = p.first - q.first;
		float length = std::hypot(nx, ny);
		nx /= length;
		ny /= length;
		// The average of the corners lies inside a convex polygon, so a normal pointing towards it
		// is flipped. The corners may thus be given in either direction.
		if ((cx - p.first) * nx + (cy - p.second) * ny > 0) {
			nx = -nx;
			ny = -ny;
		}
		edges.push_back({p.first, p.second, nx, ny});
	}
	return [edges](float x, float y) {
		float worst = -1e9f;
		for (const Edge& e : edges)
			worst = std::max(worst, (x - e.px) * e.nx + (y - e.py) * e.ny);
		return worst;
	};
}

Distance
Shifted(Distance d, float dx, float dy)
{
	return [d, dx, dy](float x, float y) { return d(x - dx, y - dy); };
}

Distance
Union(Distance a, Distance b)
{
	return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// The shadow, the black outline and the body of a shape; the marks drawn
// on the body follow.
void
AddBody(std::vector<Layer>& layers, Distance shape, Paint body)
{
	layers.push_back({Shifted(shape, 2, 2), 1.0f, Flat(0, 0, 0, 0.3f)});
	layers.push_back({shape, 1.0f, Flat(0, 0, 0)});
	layers.push_back({shape, 0.0f, body});
}

std::vector<Layer>
LayersFor(int32 type)
{
	std::vector<Layer> layers;
	switch (type) {
		case B_STOP_ALERT: {
			Distance sign = Octagon(15, 15, 13.5f);
			AddBody(layers, sign, Flat(255, 255, 255));
			layers.push_back({Octagon(15, 15, 12), 0, Vertical(240, 60, 50, 176, 16, 16, 3, 27)});
			Distance mark = Union(Box(13, 6, 17, 18), Circle(15, 22.5f, 2.2f));
			layers.push_back({mark, 0, Flat(255, 255, 255)});
			break;
		}
		case B_INFO_ALERT: {
			AddBody(layers, Circle(15, 15, 13.5f), Vertical(255, 255, 255, 196, 214, 255, 2, 28));
			Distance mark = Union(Circle(15, 8, 2.3f),
				Union(Box(13, 12, 17, 22.5f), Union(Box(11, 21, 19, 23.5f), Box(11.5f, 12, 17, 14))));
			layers.push_back({mark, 0, Flat(24, 72, 192)});
			break;
		}
		case B_IDEA_ALERT: {
			Distance glass = Circle(15, 12, 10.5f);
			Distance neck = Box(10, 19.5f, 20, 27.5f);
			// The shadow and the outline come from the union, so no black line parts the glass
			// from the neck. The glass reaches down to 22.5 and the neck starts at 19.5: drawing
			// the glass later hides the overlap.
			layers.push_back({Shifted(Union(glass, neck), 2, 2), 1.0f, Flat(0, 0, 0, 0.3f)});
			layers.push_back({Union(glass, neck), 1.0f, Flat(0, 0, 0)});
			layers.push_back({neck, 0, Vertical(216, 216, 216, 128, 128, 128, 20, 27)});
			layers.push_back({Box(10, 22.75f, 20, 23.25f), 0, Flat(64, 64, 64)});
			layers.push_back({Box(10, 25.25f, 20, 25.75f), 0, Flat(64, 64, 64)});
			layers.push_back({glass, 0, Vertical(255, 250, 160, 255, 208, 0, 2, 22)});
			layers.push_back({Circle(11, 8.5f, 2.5f), 0, Flat(255, 255, 255, 0.85f)});
			break;
		}
		case B_WARNING_ALERT: {
			Distance triangle = Polygon({{15.5f, 1.5f}, {30, 28.5f}, {1, 28.5f}});
			AddBody(layers, triangle, Vertical(255, 236, 96, 255, 196, 0, 2, 28));
			Distance mark = Union(Polygon({{13.5f, 9}, {17.5f, 9}, {16.5f, 20.5f}, {14.5f, 20.5f}}),
				Circle(15.5f, 24.2f, 1.9f));
			layers.push_back({mark, 0, Flat(0, 0, 0)});
			break;
		}
		default:
			break;
	}
	return layers;
}

}  // namespace

BBitmap*
AlertIcon::Create(int32 type, int32 size)
{
	std::vector<Layer> layers = LayersFor(type);
	// No layers means a type without an icon; a size of zero would divide by zero in the scale.
	if (layers.empty() || size <= 0)
		return nullptr;

	BBitmap* bitmap = new BBitmap(BRect(0, 0, float(size - 1), float(size - 1)), B_RGBA32);
	if (bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return nullptr;
	}
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	const int32 stride = bitmap->BytesPerRow();
	const float scale = kDesignSize / float(size);

	for (int32 row = 0; row < size; row++) {
		for (int32 column = 0; column < size; column++) {
			// Premultiplied sums over the samples.
			float red = 0, green = 0, blue = 0, alpha = 0;
			for (int sy = 0; sy < kSamples; sy++) {
				for (int sx = 0; sx < kSamples; sx++) {
					// Samples sit in the middle of their sub-cells: at size 32, column 0 is
					// sampled at 0.125, 0.375, 0.625 and 0.875.
					float x = (float(column) + (float(sx) + 0.5f) / kSamples) * scale;
					float y = (float(row) + (float(sy) + 0.5f) / kSamples) * scale;
					// Each covering layer over what lies below it.
					float r = 0, g = 0, b = 0, a = 0;
					for (const Layer& layer : layers) {
						if (layer.distance(x, y) > layer.grow)
							continue;
						Color color = layer.paint(x, y);
						r = color.red * color.alpha + r * (1 - color.alpha);
						g = color.green * color.alpha + g * (1 - color.alpha);
						b = color.blue * color.alpha + b * (1 - color.alpha);
						a = color.alpha + a * (1 - color.alpha);
					}
					red += r;
					green += g;
					blue += b;
					alpha += a;
				}
			}
			uint8* pixel = bits + row * stride + column * 4;
			const float count = kSamples * kSamples;
			if (alpha <= 0) {
				pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
				continue;
			}
			// Colour and alpha are sums over the same samples, so dividing one by the other gives
			// the straight colour without averaging first. Eight white samples of 16 give 8 / 8,
			// stored as 255, and alpha 8 / 16, stored as 128.
			pixel[0] = uint8(std::lround(std::clamp(blue / alpha, 0.0f, 1.0f) * 255));
			pixel[1] = uint8(std::lround(std::clamp(green / alpha, 0.0f, 1.0f) * 255));
			pixel[2] = uint8(std::lround(std::clamp(red / alpha, 0.0f, 1.0f) * 255));
			pixel[3] = uint8(std::lround(std::clamp(alpha / count, 0.0f, 1.0f) * 255));
		}
	}
	return bitmap;
}

}  // namespace BPrivate
