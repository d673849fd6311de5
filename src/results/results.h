#pragma once
// What a graded class did: each pupil's score and mark, each task's share right, how it tells
// strong pupils from weak ones, and which option drew the class, counted by the option behind a
// letter (a variant's letters are shuffled). Plain data over the stored grades, for the summary,
// the tables, the report, the slips and the window.

#include "grading/class_list.h"
#include "grading/grading.h"
#include "grading/sheet_score.h"
#include "results/marks.h"
#include "store/series_store.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varitask {

/// A stored sheet with the tasks of its variant (what its options are and how its key reads).
struct GradedSheet {
    StoredSheet sheet;
    std::vector<SeriesStore::Task> tasks;
};

/// How often one choice of a task was ticked, over the sheets that decide the task.
struct Choice {
    std::string label; ///< the option's line ("#пр", "#a", "#нет решения"), "верно", "1:#пр" by row
    int count = 0;
    bool key = false; ///< a box of the key
};

/// One task over the class, by its number on the sheets.
struct ItemResult {
    int task = 0;
    int sheets = 0; ///< sheets whose task is decided (not waiting for the teacher)
    int right = 0;
    int unsure = 0; ///< sheets whose task waits for the teacher: counted apart, never as wrong
    int blank = 0;  ///< decided sheets with nothing ticked
    double right_share() const { return sheets > 0 ? double(right) / sheets : 0; }
    double blank_share() const { return sheets > 0 ? double(blank) / sheets : 0; }
    /// Share right among the top 27 % of total scores minus among the bottom 27 %; none when a
    /// group decides nothing of the task or the class has fewer than two sheets.
    std::optional<double> discrimination;
    std::vector<Choice> choices; ///< the key's first, then by count, most first
    bool open = false;           ///< an open answer: the teacher's "верно" / "неверно"
};

/// Discrimination below this tells strong pupils from weak ones poorly; below 0 the weak do better.
inline constexpr double poor_discrimination = 0.2;

/// A task a pupil got wrong, with its key as the documents show it.
struct WrongTask {
    int task = 0;
    std::string key;    ///< the key entry: "B", "AC", or the answer of an open task (UTF-8)
    std::string answer; ///< the asked answer as key text (UTF-8)
    std::string ticked; ///< what the sheet ticked: "A", "-" for nothing
};

/// One graded sheet.
struct PupilResult {
    std::string file;
    int page = 1, variant = 0;
    std::optional<int> pupil;
    std::string name; ///< from the class list; empty when it has no such number
    int score = 0, max = 0;
    double percent = 0;
    int mark = 2;
    std::vector<int> waiting; ///< tasks that wait for the teacher
    std::vector<WrongTask> wrong;
};

struct ClassResults {
    std::string series;
    MarkScale scale;
    std::vector<PupilResult> pupils; ///< in the order of the sheets given
    std::vector<ItemResult> items;   ///< by task number
    int max_score = 0;               ///< the largest maximum of a sheet
    double mean = 0, median = 0;
    std::array<int, 4> marks{}; ///< sheets with the mark 2, 3, 4, 5
    int waiting_sheets = 0;     ///< sheets with a task that waits for the teacher
    std::vector<int> unnamed;   ///< graded pupils' numbers the class list lacks
    /// The share below which a task counts as failed by the class in the summary.
    static constexpr double hard_share = 0.4;
};

/// The results of graded sheets. `names`: the class list (empty when none is given).
ClassResults class_results(const std::vector<GradedSheet> &sheets, const MarkScale &scale,
                           const std::map<int, ClassPupil> &names, const std::string &series = "");

/// Every graded sheet of the store with its variant's tasks, corrections applied, by the pupil's
/// number (sheets without one last; else in the order of scan file and page). Refused, naming the
/// store, when it holds no graded sheet.
std::vector<GradedSheet> graded_sheets(const SeriesStore &store);

/// The share of each upper-lower group: the top and bottom 27 % of n sheets, at least one.
int group_size(int sheets);

/// The lines of the summary: sheets, mean and median score, the marks 5/4/3/2, tasks below 40 %.
std::string summary_text(const ClassResults &r);

/// items.csv: task,sheets,right,right_share,unsure,blank_share,discrimination,choices (UTF-8).
std::string items_csv(const ClassResults &r);

/// One row a graded sheet: number,name,score,max,percent,mark.
std::string pupils_csv(const ClassResults &r);

/// A grade import's CSV: the pupil's id number from the class list and the score. Sheets whose
/// pupil has no id number are left out; their numbers (or "?" for a sheet without one) go to
/// `left_out`.
std::string moodle_grades_csv(const ClassResults &r, const std::map<int, ClassPupil> &names,
                              std::vector<std::string> &left_out);

/// A percent as the tables write it: "66.7".
std::string percent_text(double percent);

/// A number with the decimals given: "0.429".
std::string fixed_text(double value, int decimals);

/// A share as a whole percent: "43 %".
std::string share_text(double share);

/// Numbers as a list: "1, 4, 7".
std::string numbers_text(const std::vector<int> &numbers);

} // namespace varitask
