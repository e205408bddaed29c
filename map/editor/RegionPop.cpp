/*
 * Edits one region's refresh settings, with the region table as the state the popup and its rows
 * share. RegionPop::InitData copies the region's settings and then gives each row its kind and
 * region number, from which the row fills its inputs. Typing changes only the inputs. OK opens an
 * undo step, notes the copy and sends RegionPopEnd, on which enabled rows write their inputs to
 * the table and send RegionPopDetailEnd. The copy must come before the rows load, because loading
 * can already add an empty candidate list.
 */
#include "map/editor/RegionPop.h"

#include "map/Decimal.h"
#include "map/MapDataManager.h"
#include "map/editor/MapEditHistory.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "ui/MsgManager.h"

namespace Map {
namespace {

// Searches direct children only and returns the first match. A null go gives null, so callers can
// pass the result of Row(line) unchecked.
engine::GameObject* NamedChild(engine::GameObject* go, const char* name) {
    if (!go)
        return nullptr;
    for (int i = 0; i < go->transform()->ChildCount(); ++i)
        if (go->transform()->GetChild(i)->gameObject()->Name() == name)
            return go->transform()->GetChild(i)->gameObject();
    return nullptr;
}

} // namespace

void RegionRandom::OnEnable() {
    MsgManager::Instance().Register(MsgName::RegionPopEnd, this, &RegionRandom::OnRegionPopEnd);
    if (typeCountInput)
        typeCountInput->onChange = [this] { OnTypeCountChange(); };
}

void RegionRandom::OnDisable() {
    MsgManager::Instance().UnRegister(MsgName::RegionPopEnd, this, &RegionRandom::OnRegionPopEnd);
    if (typeCountInput)
        typeCountInput->onChange.Clear();
}

engine::UIInput* RegionRandom::IdInput(int line) const {
    engine::GameObject* go = NamedChild(typeContent.Row(line), "idInput");
    return go ? go->GetComponent<engine::UIInput>() : nullptr;
}

engine::UIInput* RegionRandom::ProbabilityInput(int line) const {
    engine::GameObject* go = NamedChild(typeContent.Row(line), "probabilityInput");
    return go ? go->GetComponent<engine::UIInput>() : nullptr;
}

engine::UILabel* RegionRandom::LineName(int line) const {
    engine::GameObject* go = NamedChild(typeContent.Row(line), "name");
    return go ? go->GetComponent<engine::UILabel>() : nullptr;
}

// Splits each stored candidate at its first "_": "12_30" shows id "12" and probability "30".
void RegionRandom::InitData(RegionRandomData data) {
    regionRandomData = data;
    const std::string k = std::to_string(data.ChildTag);
    const std::string kindName =
        data.ChildTag >= 0 && data.ChildTag < static_cast<int>(MapDataManager::RandomTouchDescribe.size())
            ? std::string(MapDataManager::RandomTouchDescribe[static_cast<size_t>(data.ChildTag)])
            : k;
    if (nameLabel)
        nameLabel->SetText(kindName);
    auto& table = MapDataManager::Instance().RegionDataDictionary;
    // A region missing from the table is read from this local, so merely opening the popup does
    // not add the region.
    RegionData unsaved;
    RegionData* settings = table ? table->Find(std::to_string(data.Region)) : nullptr;
    if (!settings)
        settings = &unsaved;
    std::vector<std::string>& candidates = settings->RefreshProbability[k];
    const int n = static_cast<int>(candidates.size());
    lastTypeCount = n;
    const int* count = settings->RefreshCount.Find(k);
    if (countInput)
        countInput->SetValueWithoutNotify(count ? std::to_string(*count) : "0");
    if (typeCountInput)
        typeCountInput->SetValueWithoutNotify(std::to_string(n));
    // Lines are reused: the list grows to n when needed, and lines past n are hidden rather than
    // removed.
    typeContent.AddUntil(n);
    for (int j = 0; j < typeContent.Count(); ++j) {
        engine::GameObject* line = typeContent.Row(j);
        line->SetActive(j < n);
        if (j >= n)
            continue;
        const std::string& entry = candidates[static_cast<size_t>(j)];
        const size_t bar = entry.find('_');
        if (engine::UILabel* l = LineName(j))
            l->SetText(kindName + std::to_string(j + 1));
        // An entry without "_" shows whole as the id.
        if (engine::UIInput* id = IdInput(j))
            id->SetValueWithoutNotify(entry.substr(0, bar));
        if (engine::UIInput* p = ProbabilityInput(j))
            p->SetValueWithoutNotify(bar == std::string::npos ? "" : entry.substr(bar + 1));
    }
    typeContent.Arrange();
}

// Accepts 0 to 20. Anything else goes back to the last accepted count: with 3 lines shown, typing
// "25" restores "3". An emptied input counts as 0.
void RegionRandom::OnTypeCountChange() {
    if (!typeCountInput)
        return;
    if (typeCountInput->Value().empty()) {
        typeCountInput->SetValueWithoutNotify("0");
    } else {
        const std::optional<int> n = Decimal::Parse(typeCountInput->Value());
        if (!n || *n < 0 || *n > 20)
            typeCountInput->SetValueWithoutNotify(std::to_string(lastTypeCount));
    }
    updateTypeOne();
}

// Shows the first n lines and hides the rest, keeping the text of lines that were already visible.
void RegionRandom::updateTypeOne() {
    const int n = typeCountInput ? Decimal::Parse(typeCountInput->Value()).value_or(0) : 0;
    lastTypeCount = n;
    typeContent.AddUntil(n);
    const std::string kindName = nameLabel ? nameLabel->Text() : "";
    for (int j = 0; j < typeContent.Count(); ++j) {
        engine::GameObject* line = typeContent.Row(j);
        if (j >= n) {
            line->SetActive(false);
            continue;
        }
        if (engine::UILabel* l = LineName(j))
            l->SetText(kindName + std::to_string(j + 1));
        // A line coming back into view is blanked first. Going from 3 lines to 2 and back to 3
        // therefore leaves the third empty instead of reviving its old id and probability.
        if (!line->ActiveSelf()) {
            if (engine::UIInput* id = IdInput(j))
                id->SetValueWithoutNotify("");
            if (engine::UIInput* p = ProbabilityInput(j))
                p->SetValueWithoutNotify("");
            line->SetActive(true);
        }
    }
    typeContent.Arrange();
}

// Stores this row's kind. With 2 lines holding 12/30 and 7/blank, the candidates become "12_30"
// and "7_".
void RegionRandom::OnRegionPopEnd() {
    auto& table = MapDataManager::Instance().RegionDataDictionary;
    if (!table)
        table = std::make_shared<RegionDataTable>();
    RegionData& settings = (*table)[std::to_string(regionRandomData.Region)];
    const std::string k = std::to_string(regionRandomData.ChildTag);
    const std::optional<int> count = countInput ? Decimal::Parse(countInput->Value()) : std::nullopt;
    // Taken before the count is checked, so the kind has an entry even when the count is not a
    // number. RegionSelectNode::RegionName relies on this, as it scans kinds 0 up to the number of
    // entries.
    int& stored = settings.RefreshCount[k];
    if (count) {
        stored = *count;
        const int n = typeCountInput ? Decimal::Parse(typeCountInput->Value()).value_or(0) : 0;
        std::vector<std::string> candidates;
        for (int j = 0; j < n && j < typeContent.Count(); ++j) {
            const std::string id = IdInput(j) ? IdInput(j)->Value() : "";
            const std::string p = ProbabilityInput(j) ? ProbabilityInput(j)->Value() : "";
            candidates.push_back(id + "_" + p);
        }
        settings.RefreshProbability[k] = std::move(candidates);
    } else {
        // An unreadable count leaves the stored candidates as they were; the indexing just makes
        // sure a list exists.
        settings.RefreshProbability[k];
    }
    MsgManager::Instance().Send(MsgName::RegionPopDetailEnd);
}

void RegionPop::OnEnable() {
    if (cancelButton)
        cancelButton->onClick = [this] { CloseSelf(); };
    if (sureButton)
        sureButton->onClick = [this] {
            // One undo step back to the settings as the popup found them.
            MapEditHistory& history = MapEditHistory::Instance();
            history.Begin();
            history.NoteRegion(std::to_string(region), m_before);
            // Must go out before CloseSelf, since rows listen for it only while enabled.
            MsgManager::Instance().Send(MsgName::RegionPopEnd);
            history.End();
            CloseSelf();
        };
}

// The kind is the child's position in the container, so reordering the children changes which kind
// each row edits.
RegionRandom* RegionPop::Row(int kind) const {
    if (!regionRandomContent || kind < 0 || kind >= regionRandomContent->transform()->ChildCount())
        return nullptr;
    return regionRandomContent->transform()->GetChild(kind)->gameObject()->GetComponent<RegionRandom>();
}

void RegionPop::InitData(const std::any& uiData) {
    // The pointer form of any_cast yields null instead of throwing, so data that is not an int
    // opens region 0.
    const int* r = std::any_cast<int>(&uiData);
    region = r ? *r : 0;
    const auto& table = MapDataManager::Instance().RegionDataDictionary;
    const RegionData* settings = table ? table->Find(std::to_string(region)) : nullptr;
    // An empty optional records that the region had no settings yet, which differs from settings
    // that are blank.
    m_before = settings ? std::optional<RegionData>(*settings) : std::nullopt;
    if (titleLabel)
        titleLabel->SetText("区域" + std::to_string(region));
    for (int i = 0; regionRandomContent && i < regionRandomContent->transform()->ChildCount(); ++i)
        if (RegionRandom* row = Row(i))
            row->InitData({i, region});
}

} // namespace Map
