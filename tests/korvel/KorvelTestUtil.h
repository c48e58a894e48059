// Shared pieces of korvel's window tests: a scratch area with a host
// directory, a floppy image and a QXL.WIN file made through the doubles, the
// settings store written before the application starts, and the pane read
// back as the user sees it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ModalRecorder.h"
#include "TestEnv.h"

class MainFrame;
class PaneList;

namespace kt {

using Strings = std::vector<std::string>;

// Settings in the order written; "Group/Key" keys go into their group.
using Store = std::vector<std::pair<std::string, std::string>>;

class KorvelTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteStore(const Store& store);
    // The value of a key in the store as the program left it; "" when absent.
    std::string StoreValue(const std::string& key) const;
    std::string StoreText() const;

    // A store whose left pane is the host directory and whose right pane is
    // this kind (SOURCE_FLOPPY or SOURCE_QXL), read/write.
    Store HostAnd(int rightKind) const;

    // The application's own start (settings, window, sources, shown).
    MainFrame* Start();
    // The close box, then the application's end: the settings are written.
    void Stop();

    PaneList* Left() const;
    PaneList* Right() const;
    PaneList* Pane(int side) const { return side == 0 ? Left() : Right(); }

    // The floppy image and the container, formatted and empty.
    void MakeImage();
    void MakeBox();
    void FloppyFile(const std::string& qlName, const std::string& bytes);
    void FloppyDir(const std::string& qlName);
    std::string FloppyData(const std::string& qlName);
    Strings FloppyNames();
    // A directory (made when missing) with a floppy image "m.img" and a
    // QXL.WIN file "box.win", each holding one file "in_" and the tag, whose
    // bytes are the tag.
    void MakeMedia(const std::string& dir, const std::string& tag);
    // No error box was shown.
    void ExpectNoProblemBox();

    MainFrame* frame = nullptr;
    std::string m_dir;     // scratch area
    std::string m_host;    // the host directory of a host pane
    std::string m_image;   // the floppy image
    std::string m_box;     // the QXL.WIN file
    std::string m_config;  // XDG_CONFIG_HOME of the run

private:
    std::unique_ptr<testenv::ScopedCwd> m_cwd;
    std::unique_ptr<testenv::ScopedEnv> m_configEnv;
    std::unique_ptr<testenv::ScopedEnv> m_helpEnv;
    int m_files = 0;
};

// Answers the next modal dialog, a text entry, with this text and "OK".
void AnswerText(ModalRecorder& modal, const std::string& text);

// A pane as the user sees it.
Strings Names(PaneList* pane);
std::string Cell(PaneList* pane, long row, int column);
int Image(PaneList* pane, long row);
long Row(PaneList* pane, const std::string& name);
// Selects exactly the rows of these names (the test fails on a missing one).
void Select(PaneList* pane, const Strings& names);
Strings Selected(PaneList* pane);
// Sends the events a user's gesture sends.
void DoubleClick(PaneList* pane);
// Enters a directory of the pane, as a double click on its row does.
void EnterDir(PaneList* pane, const std::string& name);
void Command(PaneList* pane, int id);
bool Click(MainFrame* frame, int id);

// Host tree helpers: the files and directories under dir, relative and
// sorted ("d/" for a directory).
Strings Tree(const std::string& dir);
void MakeDir(const std::string& path);

}  // namespace kt
