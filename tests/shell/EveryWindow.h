/*
 * Builds a list of the program's windows for tests that walk through them all. The constructor
 * first installs the command table and shows the main window, then fills the list. The splash and
 * about windows are created fresh and owned by this object. Every other entry comes from its
 * accessor function and is not owned here. List() hands the vector out by reference.
 */
#pragma once
// Every window of the program, loaded as the program loads it, for the tests that go over them all.
#include "content/FrmDiction.h"
#include "content/FrmIndexing.h"
#include "content/FrmKeepFile.h"
#include "content/FrmQBF.h"
#include "content/FrmRank.h"
#include "content/FrmSift.h"
#include "content/FrmSort.h"
#include "content/FrmWriting.h"
#include "filters/FrmFilter.h"
#include "filters/FrmFltAdHoc.h"
#include "filters/FrmTypeChoice.h"
#include "polish/FrmCover.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "shell/Commands.h"
#include "shell/FrmAbout.h"
#include "shell/FrmError.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "shell/FrmOptionsFonts.h"
#include "shell/FrmSettings.h"
#include "shell/FrmSplit.h"
#include "shell/FrmStartup.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace qbtest {

class EveryWindow {
public:
    EveryWindow() {
        using namespace qb;
        InstallCommandTable();
        MainWindow().show();
        // The splash and about windows are owned here, so their pointers in the list stop being
        // valid when this object is destroyed; the other pointers do not depend on it.
        splash_ = std::make_unique<FrmStartup>();
        about_ = std::make_unique<FrmAbout>();
        windows_ = {
            &MainWindow(),        splash_.get(),     about_.get(),         &ErrorWindow(),  &SettingsDialog(),
            &FontOptionsWindow(), &FileViewWindow(), &BigLoadWindow(),     &SplitWindow(),  &frmFilter(),
            &frmFltAdHoc(),       &frmPikTypes(),    &frmSepTypes(),       &SifterWindow(), &KeepFileDialog(),
            &WritingWindow(),     &IndexingWindow(), &QueryWindow(),       &RankWindow(),   &SortWindow(),
            &DictionWindow(),     &RenumberForm(),   &ReplaceLabelsForm(), &CoverWindow(),
        };
    }
    // The list holds 24 windows, with the main window first.
    const std::vector<QWidget*>& List() const { return windows_; }

private:
    std::unique_ptr<qb::FrmStartup> splash_;
    std::unique_ptr<qb::FrmAbout> about_;
    std::vector<QWidget*> windows_;
};

} // namespace qbtest
