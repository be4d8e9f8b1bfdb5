// The prefilter every capture line goes through: the 16-byte scan against the byte-by-byte one, and each
// host's anchor bytes against rules that are told every line holds every anchor.
#include "FilterTestSupport.h"
#include "TestSupport.h"
#include "filters/FilterHosts.h"

#include <set>

#include <gtest/gtest.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;

namespace {

// The anchor sets the hosts use, and none.
std::vector<std::string> AnchorSets() {
    std::set<std::string> sets{""};
    for (const FilterHostInfo& host : FilterHosts())
        sets.insert(std::string(host.makeRules()->Anchors()));
    return {sets.begin(), sets.end()};
}

// On the texts of the 16-byte scans' harness, among bytes that are neither anchors nor need cleaning; the
// bytes past the line are a tab, which a scan must not flag.
TEST(LineScanner, SixteenBytesAtATimeAgreeWithByteByByte) {
    for (const std::string& anchors : AnchorSets()) {
        SCOPED_TRACE("anchors " + anchors);
        ASSERT_LE(anchors.size(), LineScanner::kMaxAnchors);
        const LineScanner scanner(anchors);
        char plain = 'a';
        while (anchors.find(plain) != std::string::npos)
            ++plain;
        qbtest::ForEachScanText(plain, '\t', [&](const qbtest::ScanText& t) {
            if (t.View().find_first_not_of(plain) == std::string_view::npos) {
                ASSERT_EQ(scanner.Scan(t.View()), 0u) << t.Where();
            }
            ASSERT_EQ(scanner.Scan(t.View()), scanner.ScanBytes(t.View())) << t.Where();
        });
    }
}

TEST(LineScanner, GivesEachAnchorItsBitAndFlagsBytesToClean) {
    const LineScanner scanner("?>:*");
    struct Case {
        std::string line;
        unsigned bits;
    };
    const Case cases[] = {
        {"plain text with none of them", 0},
        {"a question? and a star * far apart, beyond the first block", 0b1001},
        {"> : ", 0b0110},
        {"tab\there", LineScanner::kNeedsCleaning},
        {"caf\xC3\xA9 at the end of a long line?", LineScanner::kNeedsCleaning | 0b0001},
        {"delete \x7F", LineScanner::kNeedsCleaning},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scanner.Scan(c.line), c.bits) << c.line;
        EXPECT_EQ(scanner.ScanBytes(c.line), c.bits) << c.line;
    }
}

// A host's rules told that every line holds every one of their anchor bytes, so that they search every
// line for every pattern: what they keep is what the rules keep without a prefilter.
class EveryAnchorRules : public HostRules {
public:
    explicit EveryAnchorRules(std::unique_ptr<HostRules> rules)
        : rules_(std::move(rules)), every_((1u << rules_->Anchors().size()) - 1) {}
    std::string_view Anchors() const override { return {}; }
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override {
        rules_->Begin(pro, fsc, prevLineAtStart);
    }
    void Line(std::string_view line, unsigned anchors) override { rules_->Line(line, anchors | every_); }
    std::int64_t StrategyLines() const override { return rules_->StrategyLines(); }
    void End() override { rules_->End(); }
    std::int64_t RecordOdometer(std::int64_t written) const override {
        return rules_->RecordOdometer(written);
    }

private:
    std::unique_ptr<HostRules> rules_;
    unsigned every_;
};

struct Outputs {
    std::string pro, ndx, fsc;
    std::int64_t records = 0;
};

Outputs RunOn(const FilterHostInfo& host, const std::string& capture) {
    TempCwd cwd;
    const qbtest::EngineRun run = qbtest::RunEngineOn(host, capture);
    return {run.pro, ReadFile("CAP.NDX"), run.fsc, run.result.records};
}

// Every host over every host's capture fixture (the others' captures hold look-alikes of its patterns): the
// prefiltered run and the run without the prefilter write the same files.
TEST(LineScanner, EachHostsAnchorsKeepWhatEveryAnchorKeeps) {
    const char* const captures[] = {"adhoc", "brs", "datastar", "dialmail", "dialog-all", "dialog-types",
                                    "djnr",  "nlm", "orbit",    "ovid",     "stn"};
    for (const FilterHostInfo& host : FilterHosts()) {
        FilterHostInfo everyAnchor = host;
        everyAnchor.makeRules = [&host] { return std::make_unique<EveryAnchorRules>(host.makeRules()); };
        bool keptFromItsOwn = false;
        for (const char* fixture : captures) {
            SCOPED_TRACE(std::string(host.tool) + " on " + fixture);
            const std::string capture =
                ReadFile(qbtest::Fixture(std::string("filters/") + fixture + "/session.cap"));
            const Outputs prefiltered = RunOn(host, capture);
            const Outputs every = RunOn(everyAnchor, capture);
            EXPECT_EQ(prefiltered.records, every.records);
            EXPECT_EQ(prefiltered.pro, every.pro);
            EXPECT_EQ(prefiltered.ndx, every.ndx);
            EXPECT_EQ(prefiltered.fsc, every.fsc);
            keptFromItsOwn = keptFromItsOwn || (fixture == std::string(host.tool) && prefiltered.records > 0);
        }
        // The ad hoc rules have no anchors: nothing to prefilter.
        const bool prefiltered = !host.makeRules()->Anchors().empty();
        EXPECT_TRUE(keptFromItsOwn || !prefiltered)
            << host.tool << ": its own capture gave no record to compare";
    }
}

} // namespace
