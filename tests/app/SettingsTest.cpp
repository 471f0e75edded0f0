// The settings as the program keeps them: attributes of its own executable,
// read at start and written on every road out.

#include "PendrelFixture.h"
#include "PrivateExecutable.h"

#include "window/ProgramView.h"
#include "window/TabView.h"

#include <CheckBox.h>
#include <TextControl.h>
#include <Node.h>
#include <TypeConstants.h>

#include <filesystem>

#include <sys/xattr.h>
#include <string>
#include <vector>

namespace {

std::string
own_executable()
{
	return std::filesystem::read_symlink("/proc/self/exe").string();
}

struct Attribute {
	bool exists = false;
	uint32 type = 0;
	std::string bytes;
};

Attribute
read_attribute(const char* name)
{
	Attribute attribute;
	BNode node(own_executable().c_str());
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK)
		return attribute;
	attribute.exists = true;
	attribute.type = info.type;
	attribute.bytes.resize(size_t(info.size));
	ssize_t read = node.ReadAttr(name, info.type, 0, attribute.bytes.data(), size_t(info.size));
	attribute.bytes.resize(read > 0 ? size_t(read) : 0);
	return attribute;
}

void
write_attribute(const char* name, uint32 type, const std::string& bytes)
{
	BNode node(own_executable().c_str());
	ASSERT_EQ(node.WriteAttr(name, type, 0, bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

std::string
with_nul(const std::string& text)
{
	return text + std::string(1, '\0');
}

class SettingsTest : public PendrelFixture {
protected:
	void SetUp() override
	{
		PendrelFixture::SetUp();
		// Each test process runs from an executable of its own, so the
		// attributes written here are this test's alone.
		ASSERT_FALSE(private_folder().empty());
	}

	struct Settings {
		std::string location;
		bool dontCloseOnAdd;
		bool dontClearOnOpen;
		bool selfRegister;

		bool operator==(const Settings&) const = default;
		friend void PrintTo(const Settings& s, std::ostream* out)
		{
			*out << "{\"" << s.location << "\", " << s.dontCloseOnAdd << ", "
				 << s.dontClearOnOpen << ", " << s.selfRegister << "}";
		}
	};

	Settings InMemory()
	{
		Settings settings{};
		EXPECT_TRUE(Window()->Lock());
		::Settings& in = App()->AppSettings();
		settings = {in.Text(::Settings::GOGO_LOCATION), in.Switch(::Settings::DONT_CLOSE_ON_ADD),
			in.Switch(::Settings::DONT_CLEAR_ON_OPEN), in.Switch(::Settings::SELF_REGISTER_MIME_TYPE)};
		Window()->Unlock();
		return settings;
	}

	void SetSwitches(bool dontCloseOnAdd, bool dontClearOnOpen, bool selfRegister)
	{
		ASSERT_TRUE(Window()->Lock());
		::Settings& in = App()->AppSettings();
		in.SetSwitch(::Settings::DONT_CLOSE_ON_ADD, dontCloseOnAdd);
		in.SetSwitch(::Settings::DONT_CLEAR_ON_OPEN, dontClearOnOpen);
		in.SetSwitch(::Settings::SELF_REGISTER_MIME_TYPE, selfRegister);
		Window()->Unlock();
	}
};

TEST_F(SettingsTest, AFirstStartTakesTheDefaultsAndQuittingStoresWhatChangedInItsForm)
{
	ASSERT_FALSE(read_attribute("gogo_location").exists);
	Start();
	std::string gogo = (std::filesystem::path(own_executable()).parent_path() / "gogo").string();
	EXPECT_EQ(InMemory(), (Settings{gogo, false, false, true}));
	// A start that changes nothing stores nothing.
	Leave(Road::FromOutside);
	for (const char* name : {"gogo_location", "dont_close_on_add", "dont_clear_on_open",
			"self_register_mime_type"})
		EXPECT_FALSE(read_attribute(name).exists) << name;

	Start();
	// Nothing is stored before the program quits.
	SetGogoLocation("/usr/bin/gogo");
	SetSwitches(true, true, false);
	EXPECT_FALSE(read_attribute("gogo_location").exists);
	Leave(Road::FromOutside);

	Attribute location = read_attribute("gogo_location");
	EXPECT_EQ(location.type, uint32(B_STRING_TYPE));
	EXPECT_EQ(location.bytes, with_nul("/usr/bin/gogo"));
	const std::vector<std::pair<const char*, char>> switches = {
		{"dont_close_on_add", 1}, {"dont_clear_on_open", 1}, {"self_register_mime_type", 0}};
	for (const auto& [name, byte] : switches) {
		Attribute stored = read_attribute(name);
		EXPECT_EQ(stored.type, uint32(B_BOOL_TYPE)) << name;
		EXPECT_EQ(stored.bytes, std::string(1, byte)) << name;
	}
}

// Two instances run at once, each changes something else: the one that
// quits last keeps what the other stored.
TEST_F(SettingsTest, AnInstanceStoresOnlyWhatItChangedSoAnothersChangesStay)
{
	write_attribute("gogo_location", B_STRING_TYPE, with_nul("/opt/gogo"));
	Start();
	// Meanwhile another instance quits, having changed two settings.
	write_attribute("dont_clear_on_open", B_BOOL_TYPE, std::string(1, 1));
	write_attribute("gogo_location", B_STRING_TYPE, with_nul("/elsewhere/gogo"));
	ClickTab(2);
	SetCheckBox("DontCloseOnAdd", true);
	Leave(Road::ButtonEsci);

	EXPECT_EQ(read_attribute("dont_close_on_add").bytes, std::string(1, 1));
	EXPECT_EQ(read_attribute("dont_clear_on_open").bytes, std::string(1, 1));
	EXPECT_EQ(read_attribute("gogo_location").bytes, with_nul("/elsewhere/gogo"));
	EXPECT_FALSE(read_attribute("self_register_mime_type").exists);
}

// Every road out stores what the page changed.
class SettingsRoadTest : public SettingsTest, public ::testing::WithParamInterface<Road> {};

TEST_P(SettingsRoadTest, EveryRoadOutStoresTheSettingsAndTheNextStartShowsThem)
{
	Start();
	ClickTab(2);
	TypeInto("GogoLocation", "/opt/encoders/gogo 2");
	SetCheckBox("DontCloseOnAdd", true);
	SetCheckBox("DontClearOnOpen", true);
	SetCheckBox("SelfRegisterMIMEType", false);
	Leave(GetParam());
	EXPECT_EQ(read_attribute("gogo_location").bytes, with_nul("/opt/encoders/gogo 2"));

	Start();
	EXPECT_EQ(InMemory(), (Settings{"/opt/encoders/gogo 2", true, true, false}));
	// And the page shows them again.
	ASSERT_TRUE(Window()->Lock());
	ProgramView* page = Window()->fTabView->fProgramView;
	EXPECT_STREQ(page->fGogoLocation->Text(), "/opt/encoders/gogo 2");
	EXPECT_EQ(page->fDontCloseOnAdd->Value(), B_CONTROL_ON);
	EXPECT_EQ(page->fDontClearOnOpen->Value(), B_CONTROL_ON);
	EXPECT_EQ(page->fSelfRegisterMIMEType->Value(), B_CONTROL_OFF);
	Window()->Unlock();
}

INSTANTIATE_TEST_SUITE_P(Roads, SettingsRoadTest,
	::testing::Values(Road::CloseBox, Road::MenuEsci, Road::ButtonEsci, Road::FromOutside));

TEST_F(SettingsTest, StoredLocationsAreReadAsOneTerminatedStringOfAtMost1023Characters)
{
	const std::string longest(1023, 'a');
	struct Case {
		std::string stored;
		std::string read;
	};
	const std::vector<Case> cases = {
		{with_nul("/usr/bin/gogo"), "/usr/bin/gogo"},
		{with_nul(longest), longest},
		// Written by another tool: no NUL, or far too long.
		{"/usr/bin/gogo", "/usr/bin/gogo"},
		{std::string(1024, 'b'), std::string(1023, 'b')},
		{std::string(3000, 'c'), std::string(1023, 'c')},
		{with_nul("/first") + "/second", "/first"},
		{with_nul(""), ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.stored.substr(0, 20) + "... " + std::to_string(c.stored.size()));
		write_attribute("gogo_location", B_STRING_TYPE, c.stored);
		Start();
		EXPECT_EQ(InMemory().location, c.read);
		Leave(Road::FromOutside);
		// A quit that changed nothing leaves what was stored as it was.
		EXPECT_EQ(read_attribute("gogo_location").bytes, c.stored);
	}
}

TEST_F(SettingsTest, EachSwitchIsReadOnItsOwnAndAMissingOneTakesItsDefault)
{
	struct Case {
		const char* name;
		std::string byte;
		Settings read;
	};
	const std::vector<Case> cases = {
		{"dont_close_on_add", std::string(1, 1), {"", true, false, true}},
		{"dont_clear_on_open", std::string(1, 1), {"", false, true, true}},
		{"self_register_mime_type", std::string(1, 0), {"", false, false, false}},
		// Another tool's idea of true.
		{"dont_clear_on_open", std::string(1, 2), {"", false, true, true}},
		// An empty attribute holds no value.
		{"self_register_mime_type", "", {"", false, false, true}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.byte.size()));
		for (const char* name : {"dont_close_on_add", "dont_clear_on_open", "self_register_mime_type"})
			BNode(own_executable().c_str()).RemoveAttr(name);
		write_attribute(c.name, B_BOOL_TYPE, c.byte);
		Start();
		// Only the switches count here.
		Settings settings = InMemory();
		settings.location.clear();
		EXPECT_EQ(settings, c.read);
		Leave(Road::FromOutside);
	}
}

// How many encoders at once: a number in the machine's order, as the kit
// stores every attribute; anything else reads as 1.
TEST_F(SettingsTest, TheCountOfEncodersAtOnceIsANumberAndAnythingElseIsOne)
{
	auto bytes = [](int32 value) { return std::string(reinterpret_cast<char*>(&value), 4); };
	const int32 most = ::Settings::UsableProcessors();
	const std::vector<std::pair<std::string, int32>> cases = {
		{bytes(1), 1},
		{bytes(most), most},
		{bytes(most + 1), 1},
		{bytes(0), 1},
		{bytes(-3), 1},
		{std::string("\x02\x00", 2), 1},
	};
	for (const auto& [stored, read] : cases) {
		SCOPED_TRACE(read);
		write_attribute("parallel_encoders", B_INT32_TYPE, stored);
		Start();
		ASSERT_TRUE(Window()->Lock());
		EXPECT_EQ(App()->AppSettings().Number(::Settings::PARALLEL_ENCODERS), read);
		Window()->Unlock();
		Leave(Road::FromOutside);
	}

	BNode(own_executable().c_str()).RemoveAttr("parallel_encoders");
	Start();
	ASSERT_TRUE(Window()->Lock());
	EXPECT_EQ(App()->AppSettings().Number(::Settings::PARALLEL_ENCODERS), 1);
	App()->AppSettings().SetNumber(::Settings::PARALLEL_ENCODERS, most);
	Window()->Unlock();
	Leave(Road::ButtonEsci);
	Attribute attribute = read_attribute("parallel_encoders");
	EXPECT_EQ(attribute.type, uint32(B_INT32_TYPE));
	EXPECT_EQ(attribute.bytes, bytes(most));
	// Stored as the kit stores every attribute: the type code, then the
	// number.
	char raw[8];
	ASSERT_EQ(getxattr(own_executable().c_str(), "user.parallel_encoders", raw, sizeof(raw)), 8);
	EXPECT_EQ(std::string(raw, 4), "LONG");
}

// The executable on a read-only disk, as for a user who may not write it:
// the settings go to a file of the user's own, the executable keeps what
// it had, and the next start reads the user's file first.
TEST_F(SettingsTest, AnExecutableThatCannotBeWrittenLeavesTheSettingsToAFileOfTheUsers)
{
	Start();
	SetGogoLocation("/first/gogo");
	Leave(Road::FromOutside);
	if (!make_private_executable_read_only())
		GTEST_SKIP() << "no read-only bind mount here (needs root)";

	Start();
	SetGogoLocation("/second/gogo");
	SetSwitches(true, false, true);
	Leave(Road::ButtonEsci);
	// No alert, and the executable kept what it had.
	EXPECT_TRUE(fRobot.Windows().empty());
	EXPECT_EQ(read_attribute("gogo_location").bytes, with_nul("/first/gogo"));
	EXPECT_FALSE(read_attribute("dont_close_on_add").exists);

	std::string user = std::string(getenv("XDG_CONFIG_HOME")) + "/pendrel/impostazioni";
	BNode file(user.c_str());
	ASSERT_EQ(file.InitCheck(), B_OK) << user;
	char location[64] = "";
	EXPECT_EQ(file.ReadAttr("gogo_location", B_STRING_TYPE, 0, location, sizeof(location)), 13);
	EXPECT_STREQ(location, "/second/gogo");
	uint8 on = 0;
	EXPECT_EQ(file.ReadAttr("dont_close_on_add", B_BOOL_TYPE, 0, &on, 1), 1);
	EXPECT_EQ(on, 1);
	// Only what changed: the switch left alone is not there.
	attr_info info;
	EXPECT_NE(file.GetAttrInfo("self_register_mime_type", &info), B_OK);
	EXPECT_EQ(std::filesystem::file_size(user), 0u);

	// The user's file first, the executable for what that file lacks.
	Start();
	EXPECT_EQ(InMemory(), (Settings{"/second/gogo", true, false, true}));
	SetSwitches(true, true, true);
	Leave(Road::FromOutside);
	Start();
	EXPECT_EQ(InMemory(), (Settings{"/second/gogo", true, true, true}));
}

} // namespace
