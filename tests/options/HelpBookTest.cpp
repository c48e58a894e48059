// korvel's help book, read by the toolkit's HTML help controller as the main
// window opens it: the book file in the help directory, shown at "Main page".
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include "ModalRecorder.h"
#include "TestEnv.h"

namespace {

const std::string kHelpDir = KORVEL_HELP_SOURCE_DIR;

std::string BookFile() { return kHelpDir + "/korvel.hhp"; }

// A page with its anchor cut off, and the anchor alone.
std::string PageOf(const std::string& link) { return link.substr(0, link.find('#')); }
std::string AnchorOf(const std::string& link) {
    size_t hash = link.find('#');
    return hash == std::string::npos ? "" : link.substr(hash + 1);
}

// The target of a link inside the book exists, and so does its anchor.
void ExpectLinkResolves(const std::string& link, const std::string& from) {
    std::string page = PageOf(link);
    std::string path = kHelpDir + "/" + page;
    ASSERT_TRUE(testenv::Exists(path)) << from << " links to missing " << page;
    std::string anchor = AnchorOf(link);
    if (!anchor.empty()) {
        EXPECT_NE(testenv::ReadFile(path).find("name=\"" + anchor + "\""), std::string::npos)
            << from << " links to missing anchor " << link;
    }
}

using HelpBookTest = GuiTest;

TEST_F(HelpBookTest, ControllerOpensTheBookAtMainPage) {
    wxHtmlHelpController help(wxHF_DEFAULTSTYLE);
    EXPECT_TRUE(help.AddBook(wxFileName(wxString::FromUTF8(BookFile())), false));
    ASSERT_TRUE(help.Display("Main page"));
    ASSERT_NE(help.GetFrame(), nullptr);
    wxHtmlWindow* html = help.GetHelpWindow()->GetHtmlWindow();
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(html->GetOpenedPage().EndsWith("main.html")) << html->GetOpenedPage();
    EXPECT_EQ(html->GetOpenedPageTitle(), "korvel");
    // A name the book does not hold is refused, so the test above means something.
    EXPECT_FALSE(help.Display("No such page"));
    help.GetFrame()->Close(true);
    PumpEvents();
}

TEST_F(HelpBookTest, ContentsNameEveryPageAndEachOneOpens) {
    wxHtmlHelpController help(wxHF_DEFAULTSTYLE);
    ASSERT_TRUE(help.AddBook(wxFileName(wxString::FromUTF8(BookFile())), false));
    ASSERT_TRUE(help.Display("Main page"));
    wxHtmlHelpData* data = help.GetHelpWindow()->GetData();
    const wxHtmlHelpDataItems& contents = data->GetContentsArray();

    // The book itself heads the list; then its pages, one level down.
    std::vector<std::string> names;
    for (size_t i = 0; i < contents.size(); ++i) names.push_back(contents[i].name.ToStdString());
    const std::vector<std::string> expected = {"korvel Help", "Main page", "The panes", "Copying",
                                               "Pop-up commands", "Options"};
    EXPECT_EQ(names, expected);

    wxHtmlWindow* html = help.GetHelpWindow()->GetHtmlWindow();
    for (size_t i = 0; i < contents.size(); ++i) {
        const wxHtmlHelpDataItem& item = contents[i];
        if (item.name == "korvel Help") continue;
        EXPECT_TRUE(help.Display(item.name)) << item.name;
        EXPECT_TRUE(html->GetOpenedPage().EndsWith(item.page)) << item.name << ": " << html->GetOpenedPage();
        EXPECT_FALSE(html->GetOpenedPageTitle().empty()) << item.name;
        EXPECT_TRUE(testenv::Exists(kHelpDir + "/" + item.page.ToStdString())) << item.page;
    }
    ASSERT_FALSE(data->GetIndexArray().empty());
    const wxHtmlHelpDataItems& index = data->GetIndexArray();
    for (size_t i = 0; i < index.size(); ++i)
        ExpectLinkResolves(index[i].page.ToStdString(), "index entry " + index[i].name.ToStdString());
    help.GetFrame()->Close(true);
    PumpEvents();
}

// The quoted values that follow each mark in a text, as in href="...".
std::vector<std::string> QuotedAfter(const std::string& text, const std::string& mark) {
    std::vector<std::string> found;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        at += mark.size();
        size_t end = text.find('"', at);
        if (end == std::string::npos) break;
        found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// Every page the project file lists exists, and every link on every page
// leads to a page and anchor of the book.
TEST(HelpPagesTest, LinksStayInsideTheBook) {
    std::string project = testenv::ReadFile(BookFile());
    size_t files = project.find("[FILES]");
    ASSERT_NE(files, std::string::npos);
    std::set<std::string> pages;
    std::istringstream list(project.substr(files + 7));
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') break;
        if (!line.empty()) pages.insert(line);
    }
    EXPECT_EQ(pages, (std::set<std::string>{"main.html", "panes.html", "copying.html", "commands.html",
                                            "options.html"}));
    size_t links = 0;
    for (const std::string& page : pages) {
        std::string text = testenv::ReadFile(kHelpDir + "/" + page);
        ASSERT_FALSE(text.empty()) << page;
        EXPECT_NE(text.find("<title>"), std::string::npos) << page;
        for (const std::string& link : QuotedAfter(text, "href=\"")) {
            EXPECT_EQ(link.find("://"), std::string::npos) << page << " links outside the book: " << link;
            ExpectLinkResolves(link, page);
            ++links;
        }
    }
    EXPECT_GE(links, 4u) << "the main page alone links to four pages";
}

}  // namespace
