// The site window's Network List, inactivity monitor, Phone Directory, TMR
// Directory and Memory commands driven through their dialogs as a user
// would, offscreen: each change is saved, read back and printed; Cancel and
// Escape leave the site file as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetricsF>
#include <QLineEdit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "Simulator.h"
#include "SiteWindowFixture.h"
#include "TempFolder.h"
#include "config/DirectoryListModels.h"
#include "config/InactMonListModel.h"
#include "config/MemoryCfgModel.h"
#include "config/NetListModel.h"
#include "shell/CommandIds.h"
#include "siteview/SiteViewCommands.h"

using namespace Korvane32;
using testsupport::ModalScript;
using testsupport::ReadFileBytes;

namespace {

// Buttons are numbered from this id by the line they belong to: kFirstButton + 4 is the button of
// the fifth line on the page shown.
constexpr int kFirstButton = LineListModel::kFirstButton;

// Each test opens a saved site, lays out a ModalScript and then dispatches the menu command. The
// script has to come first, because Dispatch returns after the dialogs are closed. Each Then step
// gets the next dialog to come up, so a list is met again in a new step once the entry dialog over
// it has closed. Done tells that the steps were used up, and the helpers below read the dialogs,
// the printout and the file.
class SiteListDialogs : public SiteWindowFixture {
 protected:
  // A new site, saved, in an active window.
  korvaneSiteView& OpenSaved(const char* name) {
    path = root.path() / name;
    korvaneSiteView& view = OpenSiteWindow(path);
    // A first save gives the bytes that later comparisons rest on, in the form the program itself
    // writes.
    view.Responses().Dispatch(CM_FILESAVE);
    saved = ReadFileBytes(path);
    return view;
  }

  // Saves and checks that the file is still what was saved first.
  void ExpectFileUnchanged(korvaneSiteView& view) {
    // The flag has to be looked at before the save, which would clear it. The save then gives a
    // change that slipped into the document without the flag a chance to show in the file.
    EXPECT_FALSE(view.siteDocument->IsModified());
    view.Responses().Dispatch(CM_FILESAVE);
    EXPECT_EQ(ReadFileBytes(path), saved) << "the site file is as it was";
  }

  // The printout's lines are joined with a newline after each, so a search finds text within one
  // line. Lines for which GetPrintoutLine returns false add nothing.
  static std::string Printout(korvaneSiteView& view) {
    std::string text;
    char line[512];
    for (int i = 0; i < view.GetPrintoutLineCount(); ++i)
      if (view.GetPrintoutLine(line, sizeof line, i)) text += std::string(line) + "\n";
    return text;
  }

  static QString Text(QDialog& d, int id) { return ModalScript::Find<QLineEdit>(d, id)->text(); }
  // Lines count from 0 at the top of the page shown, not from the start of the whole list. An
  // unused line reads as a single blank, which is why the tests compare with " ".
  static QString Line(QDialog& d, int line) { return Text(d, LineListModel::kFirstLine + line); }
  static QString Shown(QDialog& d, int id) { return ModalScript::Find<QLabel>(d, id)->text(); }

  // A key as the window system sends it to the focused widget.
  static void Key(QDialog& d, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    // With no focused widget the key goes to the dialog itself. sendEvent delivers at once, so the
    // page number can be checked on the next line.
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &d, &event);
  }

  // The site file of the running test, set by OpenSaved and read again by ExpectFileUnchanged.
  std::filesystem::path path;
  // The bytes of that file after its first save.
  std::string saved;
};

TEST_F(SiteListDialogs, NetworkLinkIsSortedSavedAndPrintedAndEscapeLeavesTheFile) {
  korvaneSiteView& view = OpenSaved("NET.sdb");
  using Link = korvaneNetPortCfgModel;

  ModalScript escaped;
  escaped.Then([](QDialog& list) { ModalScript::Press(list, kFirstButton); })
      .Then([](QDialog& link) {
        ModalScript::Type(link, Link::kTarget, "9");
        ModalScript::Ok(link);
      })
      .Then([](QDialog& list) {
        // The step waits until the new link shows in the first line, so the list is known to hold
        // a change when it is dismissed. reject is what QDialog does on Escape.
        ModalScript::When(list, [&list] { return Line(list, 0) != " "; }, [&list] { list.reject(); });
      });
  view.Responses().Dispatch(CM_NETLIST);
  ASSERT_TRUE(escaped.Done());
  // The link was visible in the list and still must not be in the site: this list hands its
  // changes over when it is closed with its button, not before.
  ExpectFileUnchanged(view);

  ModalScript script;
  // The fifth line is used on purpose. The entry must then appear in the first line, which shows
  // the sorting.
  script.Then([](QDialog& list) { ModalScript::Press(list, kFirstButton + 4); })
      .Then([](QDialog& link) {
        EXPECT_EQ(Text(link, Link::kTimeout), "35000") << "a new link's defaults";
        ModalScript::Type(link, Link::kTarget, "12");
        // The system id is typed in hexadecimal, and small letters will do: "af" is stored as
        // 0xAF, which is 175.
        ModalScript::Type(link, Link::kSystemId, "af");
        // Indirect is stored as direct = 0, and the 5 typed next ends up in portOrVia.
        ModalScript::Choose(link, Link::kRoute, "Indirect");
        ModalScript::Type(link, Link::kPortOrVia, "5");
        ModalScript::Type(link, Link::kIpAddress, "10.0.0.7");
        ModalScript::Choose(link, Link::kTone, "67.0 Hz");
        ModalScript::Find<QCheckBox>(link, Link::kWakeUp)->setChecked(true);
        ModalScript::Ok(link);
      })
      .Then([](QDialog& list) {
        ModalScript::When(list, [&list] { return Line(list, 0) != " "; }, [&list] {
          EXPECT_TRUE(Line(list, 0).startsWith("  12")) << "sorted to the top";
          EXPECT_TRUE(Line(list, 0).endsWith("Y"));
          EXPECT_EQ(Text(list, LineListModel::kPageText), "1/16");
          Key(list, QEvent::KeyPress, Qt::Key_End);
          EXPECT_EQ(Text(list, LineListModel::kPageText), "16/16");
          // End is released before PageUp is pressed, as a keyboard would send it, so its release
          // does not mix with the PageUp events counted next.
          Key(list, QEvent::KeyRelease, Qt::Key_End);
          Key(list, QEvent::KeyPress, Qt::Key_PageUp);
          // The first press has moved from page 16 to 15. Holding the key must not race through
          // the list, so these three repeats leave it on 15.
          for (int repeat = 0; repeat < 3; ++repeat) Key(list, QEvent::KeyPress, Qt::Key_PageUp, true);
          EXPECT_EQ(Text(list, LineListModel::kPageText), "15/16") << "three repeats are held back";
          // Two pages go by between this check and the last one: 15 to 14 for the repeat and 14 to
          // 13 for the release.
          Key(list, QEvent::KeyPress, Qt::Key_PageUp, true);
          Key(list, QEvent::KeyRelease, Qt::Key_PageUp);
          EXPECT_EQ(Text(list, LineListModel::kPageText), "13/16") << "the fourth repeat and the release move";
          // Qt counts 120 units for one notch of a common wheel, and a negative vertical value
          // turns it towards the user.
          QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
          QCoreApplication::sendEvent(&list, &wheel);
          EXPECT_EQ(Text(list, LineListModel::kPageText), "14/16") << "the wheel towards the user: next page";
          ModalScript::Ok(list);  // "&Close"
        });
      });
  view.Responses().Dispatch(CM_NETLIST);
  ASSERT_TRUE(script.Done());
  // The list is seen twice because it comes back to the front when the link dialog closes.
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"RTU Network Link List", "Network Link Configuration",
                                                     "RTU Network Link List"}));
  EXPECT_TRUE(view.siteDocument->IsModified());
  view.Responses().Dispatch(CM_FILESAVE);

  // The entry is read from the file again, not from the open window, and copied out of the
  // document that Reread returns.
  const NetworkLinkEntry link = Reread(path).networkLinks[0];
  EXPECT_EQ(link.targetRtu, 12);
  EXPECT_EQ(link.systemId, 0xAF);
  EXPECT_EQ(link.direct, 0);
  EXPECT_EQ(link.portOrVia, 5);
  EXPECT_EQ(link.ipAddress[3], 7);
  // One field holds both choices: 1 for the tone "67.0 Hz", plus kCtcssWakeUp for the ticked box.
  EXPECT_EQ(link.ctcss, 1 + kCtcssWakeUp);
  EXPECT_NE(Printout(view).find("10.0.0.7"), std::string::npos);
}

// Long entries in the window's own font: every field of every line starts
// where its caption starts in the heading above (within the blank the
// padding goes by), the heading shown in the lines' font over their text.
TEST_F(SiteListDialogs, NetworkLinkListFieldsStandUnderTheirCaptions) {
  korvaneSiteView& view = OpenSaved("NETWIDE.sdb");
  NetworkLinkEntry* links = view.siteDocument->networkLinks;
  // The first entry has wide values, the second short ones and the third some in between. A column
  // that drifts with the length of the fields before it would show in at least one of them. Line n
  // of the list is compared with links[n].
  links[0] = NetworkLinkEntry{250, 0, 255, 255, 99999, 0xFF, 39 + kCtcssWakeUp, {255, 255, 255, 255}};
  links[1] = NetworkLinkEntry{7, 1, 2, 3, 1500, 0xA, 0, {10, 0, 0, 1}};
  links[2] = NetworkLinkEntry{120, 1, 16, 10, 35000, 0xAE, 21, {192, 168, 100, 200}};
  ModalScript script;
  script.Then([&](QDialog& list) {
    auto* heading = ModalScript::Find<QLabel>(list, LineListModel::kHeadingLabel);
    ASSERT_NE(heading, nullptr);
    auto* first = ModalScript::Find<QLineEdit>(list, LineListModel::kFirstLine);
    EXPECT_EQ(heading->font(), first->font());
    const QFontMetricsF metrics(first->font());
    const QString captions = heading->text();
    // Padding is made of whole blanks, so a column can miss its caption by part of one; the width
    // of a blank is the tolerance.
    const qreal blank = metrics.horizontalAdvance(QLatin1Char(' '));
    const std::vector<std::string> names = korvaneNetListModel::Captions();
    for (int line = 0; line < 3; ++line) {
      const QString text = Line(list, line);
      const std::vector<std::string> fields = korvaneNetListModel::LinkFields(links[line]);
      // The fields and the captions are walked with one index, so their numbers must agree first.
      ASSERT_EQ(fields.size(), names.size());
      // Each search starts where the last field ended, since values repeat: 255 occurs several
      // times in the first entry, and a search from the start would find the wrong one.
      qsizetype fieldsEnd = 0;
      qsizetype captionsEnd = 0;
      for (std::size_t c = 0; c < fields.size(); ++c) {
        // Each after the one before.
        const qsizetype field = text.indexOf(QString::fromLatin1(fields[c]), fieldsEnd);
        const qsizetype caption = captions.indexOf(QString::fromLatin1(names[c]), captionsEnd);
        ASSERT_GE(field, 0) << fields[c];
        ASSERT_GE(caption, 0) << names[c];
        fieldsEnd = field + static_cast<qsizetype>(fields[c].size());
        captionsEnd = caption + static_cast<qsizetype>(names[c].size());
        // Widths are measured in the font and not counted in characters, because in a proportional
        // font equal counts do not mean equal positions.
        EXPECT_NEAR(metrics.horizontalAdvance(text.left(field)), metrics.horizontalAdvance(captions.left(caption)),
                    blank)
            << "line " << line << ": " << fields[c] << " under " << names[c];
      }
    }
    // A picture of the list is kept only when this variable names a folder; without it the test
    // writes none.
    if (const char* folder = std::getenv("K32_SCREENSHOTS"))
      list.grab().save(QString::fromLocal8Bit(folder) + "/network-link-list.png");
    ModalScript::Ok(list);
  });
  view.Responses().Dispatch(CM_NETLIST);
  ASSERT_TRUE(script.Done());
}

TEST_F(SiteListDialogs, InactivityMonitorsRefuseAPortTwiceAndOfferOnlyFour) {
  korvaneSiteView& view = OpenSaved("MON.sdb");
  using Monitor = korvaneInactMonPortCfgModel;
  ModalScript cancelled;
  cancelled.Then([](QDialog& list) { ModalScript::Press(list, kFirstButton); })
      .Then([](QDialog& monitor) {
        ModalScript::Type(monitor, Monitor::kPort, "3");
        ModalScript::Ok(monitor);
      })
      .Then([](QDialog& list) { ModalScript::Cancel(list); });
  // The monitor for port 3 was accepted in its own dialog, but Cancel on the list drops it again.
  view.Responses().Dispatch(CM_INACTMONLIST);
  ASSERT_TRUE(cancelled.Done());
  ExpectFileUnchanged(view);

  ModalScript script;
  script.Then([](QDialog& list) { ModalScript::Press(list, kFirstButton); })
      .Then([](QDialog& monitor) {
        ModalScript::Type(monitor, Monitor::kPort, "3");
        ModalScript::Type(monitor, Monitor::kTime, "10");
        ModalScript::Choose(monitor, Monitor::kUnits, "Minutes");
        ModalScript::Ok(monitor);
      })
      .Then([](QDialog& list) { ModalScript::Press(list, kFirstButton + 1); })
      .Then([](QDialog& monitor) {
        ModalScript::Type(monitor, Monitor::kPort, "3");
        ModalScript::Ok(monitor);
      })
      .Then([](QDialog& list) {
        EXPECT_EQ(Line(list, 1), " ");
        // The fifth button has no monitor behind it. It brings up a message and no entry dialog,
        // so the same step can go on and close the list.
        ModalScript::Press(list, kFirstButton + 4);
        ModalScript::Ok(list);
      });
  view.Responses().Dispatch(CM_INACTMONLIST);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(prompter.Messages(),
            (std::vector<std::string>{"Selected port is already on the list.", "Only four monitors are available."}));
  view.Responses().Dispatch(CM_FILESAVE);
  const InactivityMonitorEntry monitor = Reread(path).inactivityMonitors[0];
  EXPECT_EQ(monitor.port, 3);
  EXPECT_EQ(monitor.time, 10u);
  // The choice "Minutes" is stored as the number 1, and the printout turns it back into the word.
  EXPECT_EQ(monitor.units, 1);
  EXPECT_NE(Printout(view).find(" 3 \t\t10    \t\tMinutes"), std::string::npos);
}

TEST_F(SiteListDialogs, PhoneDirectoryEditsTheSiteAndEscapeLeavesItUnmarked) {
  korvaneSiteView& view = OpenSaved("PHONE.sdb");
  korvaneSiteDocument& site = *view.siteDocument;
  // The entries are out of order and with a gap: 7 in the first place and 3 in the fifth. Opening
  // the list must bring 3 to the top.
  site.phoneDirectory[0].rtu = 7;
  site.phoneDirectory[4].rtu = 3;
  using Phone = korvanePhoneDirCfgModel;

  ModalScript escaped;
  escaped.Then([](QDialog& list) {
          EXPECT_TRUE(Line(list, 0).startsWith("3")) << "sorted on opening";
          ModalScript::Press(list, kFirstButton);
        })
      .Then([](QDialog& entry) {
        EXPECT_EQ(Text(entry, Phone::kTarget), "3");
        // Blanks typed in a number are dropped: "01 234 5678" becomes "012345678".
        ModalScript::Type(entry, Phone::kPrimary, "01 234 5678");
        ModalScript::Ok(entry);
      })
      .Then([](QDialog& list) {
        // The first line already had text before the edit, so waiting for it to be filled would
        // not do; the step waits for the new number itself.
        ModalScript::When(list, [&list] { return Line(list, 0).contains("012345678"); }, [&list] { list.reject(); });
      });
  view.Responses().Dispatch(CM_PHONEDIRECTORY);
  ASSERT_TRUE(escaped.Done());
  EXPECT_STREQ(site.phoneDirectory[0].primary, "012345678") << "edited in the site itself";
  // The sorting took place in the site's own array too: 7 has moved from place 0 to place 1, ahead
  // of the unused entries.
  EXPECT_EQ(site.phoneDirectory[1].rtu, 7);
  // Escape does not take the edit back here, unlike in the network list. It just leaves the site
  // unmarked.
  EXPECT_FALSE(site.IsModified());

  ModalScript closed;
  // Nothing is edited this time. Closing the list with its button is enough to mark the site as
  // modified, and the number entered earlier is then saved.
  closed.Then([](QDialog& list) { ModalScript::Ok(list); });
  view.Responses().Dispatch(CM_PHONEDIRECTORY);
  ASSERT_TRUE(closed.Done());
  EXPECT_TRUE(site.IsModified());
  view.Responses().Dispatch(CM_FILESAVE);
  EXPECT_STREQ(Reread(path).phoneDirectory[0].primary, "012345678");
  EXPECT_NE(Printout(view).find("012345678"), std::string::npos);
}

TEST_F(SiteListDialogs, TmrDirectoryRefusesTheSitesOwnAddressAndEditsThePageShown) {
  korvaneSiteView& view = OpenSaved("TMR.sdb");
  // The site is given address 12 so that the first entry typed below points at the site itself and
  // is refused.
  view.siteDocument->siteAddress = 12;
  using Tmr = korvaneTMRDirCfgModel;
  ModalScript script;
  script.Then([](QDialog& list) { ModalScript::Press(list, kFirstButton); })
      .Then([](QDialog& entry) {
        ModalScript::Type(entry, Tmr::kTarget, "12");
        ModalScript::Ok(entry);
      })
      .Then([](QDialog& list) {
        // The page is turned before the button is pressed, because the button ids are the same on
        // both pages and mean the lines of the page shown.
        ModalScript::Press(list, korvaneTMRDirModel::kTogglePage);
        ModalScript::Press(list, kFirstButton + 2);
      })
      .Then([](QDialog& entry) {
        ModalScript::Type(entry, Tmr::kTarget, "7");
        ModalScript::Type(entry, Tmr::kPrefix, "3");
        ModalScript::Type(entry, Tmr::kIdentity, "4567");
        ModalScript::Ok(entry);
      })
      .Then([](QDialog& list) {
        ModalScript::When(list, [&list] { return Line(list, 2) != " "; }, [&list] {
          EXPECT_EQ(Text(list, LineListModel::kPageText), "2/2");
          ModalScript::Ok(list);
        });
      });
  view.Responses().Dispatch(CM_TMRDIRECTORY);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"Cannot dial this site."});
  view.Responses().Dispatch(CM_FILESAVE);
  // A page has 15 lines, so the third line of the second page is entry 15 + 2 = 17.
  EXPECT_EQ(view.siteDocument->tmrDirectory[17].rtu, 7) << "line 3 of page 2";
  // The site file keeps the entries in use, in order.
  const korvaneSiteDocument reread = Reread(path);
  // Entry 17 comes back as entry 0, since the unused places before it are not kept. The next one
  // must then read as unused, with rtu 0.
  EXPECT_EQ(reread.tmrDirectory[0].rtu, 7);
  EXPECT_EQ(reread.tmrDirectory[0].prefix, 3);
  EXPECT_EQ(reread.tmrDirectory[0].identity, 4567);
  EXPECT_EQ(reread.tmrDirectory[1].rtu, 0);
}

TEST_F(SiteListDialogs, MemoryPartitionPresetsAndOptimiseAreSavedAndCancelLeavesTheFile) {
  korvaneSiteView& view = OpenSaved("MEM.sdb");
  using M = korvaneMemoryCfgModel;
  ModalScript cancelled;
  cancelled.Then([](QDialog& d) {
    // The value is typed but never confirmed, so it must reach neither the document nor the file.
    ModalScript::Type(d, M::kEventLogs, "32");
    ModalScript::Cancel(d);
  });
  view.Responses().Dispatch(CM_MEMORYCONFIG);
  ASSERT_TRUE(cancelled.Done());
  ExpectFileUnchanged(view);

  ModalScript script;
  script.Then([](QDialog& d) {
    ModalScript::Press(d, M::kMasterStationDefaults);
    // The preset fills the fields, and the step waits for one of them to show its value. The image
    // buffer is typed after that, or the preset could overwrite the 16.
    ModalScript::When(d, [&d] { return Text(d, M::kNetworkBlocks) == "64"; }, [&d] {
      ModalScript::Type(d, M::kImageBuffer, "16");
      // The box is clicked as a user would do it, and the program answers with the warning checked
      // below.
      ModalScript::Click(ModalScript::Find<QCheckBox>(d, M::kOptimizeSpeed));
      ModalScript::Ok(d);
    });
  });
  view.Responses().Dispatch(CM_MEMORYCONFIG);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(prompter.Messages(),
            std::vector<std::string>{"Network Hardware Registers cannot be\naccessed when this option is enabled."});
  EXPECT_TRUE(view.siteDocument->IsModified());
  view.Responses().Dispatch(CM_FILESAVE);
  const MemoryConfig memory = Reread(path).memoryConfig;
  EXPECT_EQ(memory.eventLogSize, 64);
  EXPECT_EQ(memory.logicSize, 64);
  // The optimise choice shares a field with the number of network blocks: the 64 from the preset
  // with kFlagBit set on top.
  EXPECT_EQ(memory.networkSize, 64 | MemoryConfig::kFlagBit);
  EXPECT_EQ(memory.imageSize, 16);
}

TEST_F(SiteListDialogs, MemoryUsageWithoutAnRtuFollowsTheSitesRtuType) {
  korvaneSiteView& view = OpenSaved("USAGE.sdb");
  view.siteDocument->rtuType = 9;  // VK-42: no answer keeps the version made of two 0xFF bytes
  using M = korvaneMemoryCfgModel;
  ModalScript script;
  script.Then([](QDialog& d) { ModalScript::Press(d, M::kCheckMemoryUsage); })
      .Then([](QDialog& usage) {
        EXPECT_EQ(Shown(usage, 40200), "VK-40/41/42");
        EXPECT_EQ(Shown(usage, 40201), "1024 kB  (user memory = 448 kB)");
        // Both version bytes are 0xFF, so each of the four digits comes out as f. The test over
        // the link shows how the digits are placed.
        EXPECT_EQ(Shown(usage, 40202), "f.fff");
        usage.accept();
      })
      .Then([](QDialog& d) { ModalScript::Cancel(d); });
  view.Responses().Dispatch(CM_MEMORYCONFIG);
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(script.Seen()[1], "RTU Memory Usage");
  // The missing answer is reported once, and the usage dialog still opens with what the site's own
  // RTU type tells.
  EXPECT_EQ(prompter.Messages(), std::vector<std::string>{"No site detected using Ethernet."});
  EXPECT_FALSE(view.siteDocument->IsModified());
}

// Here the program talks to a simulated RTU over a link of the test's own. The constructor
// connects the two, sets both addresses and points app.comms at the link. The destructor points it
// back at theComms; its body runs before the members are destroyed, so the app is not left with a
// pointer to a link that is gone.
class MemoryUsageOverLink : public SiteListDialogs {
 protected:
  MemoryUsageOverLink() {
    ConnectToSimulator(link, sim);
    link.SetPcAddress(254);
    link.SetRtuAddress(1);
    app.comms = &link;
  }
  ~MemoryUsageOverLink() override { app.comms = &theComms; }

  korvaneV2Comms link;
  rtusim::Simulator sim;  // stops before the link goes
};

TEST_F(MemoryUsageOverLink, ShowsTheConnectedRtusProcessorMemoryAndFirmware) {
  korvaneSiteView& view = OpenSaved("LIVE.sdb");
  using M = korvaneMemoryCfgModel;
  sim.WithState([](rtusim::RtuState& s) {
    s.cpuBits = 0xE0 | 0x0C;  // VK-42
    s.memoryBits = 0x20;      // 2048 kB
    // The version is put together from hexadecimal digits. The low half of 0xF1 is the 1 before
    // the point, 0x32 gives the two digits after it, and the high half of 0xF1 is the letter at
    // the end: "1.32f".
    s.firmwareLow = 0xF1;
    s.firmwareMinor = 0x32;
  });
  ModalScript script;
  script
      .Then([](QDialog& d) {
        // The 500 is typed but not confirmed, and the check is pressed with it still in the field.
        // The summary has to use the fields of the dialog, not the site's stored values.
        ModalScript::Type(d, M::kEventLogs, "500");
        ModalScript::Press(d, M::kCheckMemoryUsage);
      })
      .Then([](QDialog& usage) {
        EXPECT_EQ(Shown(usage, 40200), "VK-40/41/42");
        EXPECT_EQ(Shown(usage, 40201), "2048 kB  (user memory = 448 kB)");
        EXPECT_EQ(Shown(usage, 40202), "1.32f");
        EXPECT_TRUE(Shown(usage, 40211).contains("OVER-ALLOCATED")) << "what is typed is what the summary shows";
        usage.accept();
      })
      .Then([this](QDialog& d) {
        // The simulated processor is changed while the memory dialog stays open. The second check
        // must ask the RTU again; a remembered answer would still show the first processor.
        sim.WithState([](rtusim::RtuState& s) { s.cpuBits = 0xC0 | 0x0C; });  // ZN-31
        ModalScript::Press(d, M::kCheckMemoryUsage);
      })
      .Then([](QDialog& usage) {
        EXPECT_EQ(Shown(usage, 40200), "ZN-31/32/33 RTU");
        EXPECT_NE(ModalScript::Find<QLabel>(usage, 40217), nullptr) << "the expansion memory column";
        usage.accept();
      })
      .Then([](QDialog& d) { ModalScript::Cancel(d); });
  view.Responses().Dispatch(CM_MEMORYCONFIG);
  ASSERT_TRUE(script.Done());
  // With an RTU that answers, no message about a missing site may appear.
  EXPECT_TRUE(prompter.Messages().empty());
}

}  // namespace
