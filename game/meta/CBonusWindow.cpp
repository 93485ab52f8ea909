/*
 * Keeps the table of bonus levels read from XML and runs the window in which their pictures are
 * put together. A press on a level's button reaches OnAction, which has Assemble add the picture
 * as a child; the picture flies in, lets its pieces be swapped by clicks, flies back and reports
 * to the window, which marks the level done. The table is shared between windows and has to be
 * loaded before one is built for a player, because that constructor looks up the next level in it.
 */
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "game/meta/CBonusWindow.h"

#include <boost/make_shared.hpp>
#include <boost/serialization/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "framework/data/CXmlTable.h"
#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CParticleEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/lua/CLua.h"
#include "game/app/CApplication.h"
#include "game/board/BoardImages.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"
#include "platform/Transform2D.h"

// Boost generates the export code for the archive classes whose headers are already included here,
// so the archive includes have to stay above these lines.
BOOST_CLASS_EXPORT_IMPLEMENT(tg::CBonusWindow)
BOOST_CLASS_EXPORT_IMPLEMENT(tg::CBonusWindow::CAssembleImageWidget)

namespace tg {

namespace {

const char kCaption[] = "Message";
const char kErrorPrefix[] = "Error in bonus_levels.xml: ";
const char kTable[] = "level";
const char kGeneralMachine[] = "general lua machine";

const char kPressedAction[] = "pressed";
const char kOverAction[] = "over";
const char kDisabledAction[] = "disabled";
const char kFinishedAction[] = "assembling_finished";

const char kEffectWidget[] = "effect_widget";
const char kDarkenWidget[] = "darken_effect";
const char kSkipButton[] = "skip";
const char kSkipText[] = "$229";

// The veil below the picture (layer 10), the completion effect above both.
constexpr int kDarkenLayer = 9;
constexpr int kPictureLayer = 10;
constexpr int kEffectLayer = 11;
// 64 of 255: the black veil at its darkest still lets about three quarters of the light through.
constexpr int kDarkenAlpha = 64;
constexpr float kEffectPeriod = 30.0f;
constexpr int kMiddleButton = 2;

// Built at the first call, so it does not depend on the order in which static objects are set up.
// A reload replaces the contents, so references to single levels must not be kept across one.
std::vector<CBonusWindow::CLevel>& Levels() {
    static std::vector<CBonusWindow::CLevel> levels;
    return levels;
}

// By resource name through the running application; nothing without one or
// for an unknown name.
void PlayBonusSound(const char* name) {
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (app && app->mResourceManager)
        app->PlaySample(app->mResourceManager->GetSound(name));
}

bool CheatsEnabled() {
    // The cast gives null both without an application and for one of another class; either way
    // cheats count as off.
    const auto* app = dynamic_cast<const CApplication*>(Sexy::gSexyAppBase);
    return app && app->IsCheatsEnabled();
}

// Rows and columns of a picture: 1 to kMaxCuts.
int Cuts(int n) { return std::clamp(n, 1, CBonusWindow::kMaxCuts); }

// The share of the flight done, 0 to 1: a show time that is 0, negative or
// not a number ends the flight at once, a timer that is not a number has
// not begun it.
float FlightShare(float timer, float showTime) {
    // Written as a negated comparison because a comparison with a value that is not a number is
    // false: such a show time lands here too, and the division below never sees a zero.
    if (!(showTime > 0))
        return 1.0f;
    // A timer of 250 against a show time of 1000 gives 0.25; a timer of 1016 gives 1.016, which
    // the last line cuts to 1.
    const float f = timer / showTime;
    if (!(f >= 0))
        return 0.0f;
    return std::min(f, 1.0f);
}

}  // namespace

// ---- the bonus-level table ----

void CBonusWindow::LoadBonusLevels() { LoadBonusLevels(kBonusLevelsFile); }

// Fills a local table and moves it into the shared one only after the whole file was read, so a
// file that fails to load leaves the earlier levels in use. Bad cut counts do not fail the load:
// they are corrected and reported.
void CBonusWindow::LoadBonusLevels(const std::string& path) {
    std::vector<CLevel> levels;
    std::vector<std::string> complaints;
    try {
        kv::CXmlTable file;
        file.AddColumn(kTable, "image", "");
        file.AddColumn(kTable, "before_level", "");
        file.AddColumn(kTable, "rows", "2");
        file.AddColumn(kTable, "cols", "2");
        file.Load(path);
        const int rows = file.GetRowCount(kTable);
        for (int i = 0; i < rows; ++i) {
            CLevel level;
            file.GetRow(kTable, i, level.image, level.beforeLevel, level.rows, level.cols);
            // The pieces' sizes are the picture's divided by these, and every
            // piece is an object: a level is cut 1 to kMaxCuts times each way.
            for (int* cuts : {&level.rows, &level.cols}) {
                // A count already in range comes back from Cuts unchanged. With rows of 0 in the
                // first level, 1 is stored and the message says that level 0 has rows 0 and that 1
                // is used.
                if (*cuts == Cuts(*cuts))
                    continue;
                complaints.push_back(std::string(kErrorPrefix) + "level " + std::to_string(i) + " has " +
                                     (cuts == &level.rows ? "rows" : "cols") + " " + std::to_string(*cuts) +
                                     ", " + std::to_string(Cuts(*cuts)) + " is used");
                *cuts = Cuts(*cuts);
            }
            levels.push_back(level);
        }
    } catch (const char* error) {
        // A std::string cannot be joined with a null character pointer, so a null error is shown
        // as empty text.
        platform::ShowMessageBox(std::string(kErrorPrefix) + (error ? error : ""), kCaption);
        return;
    }
    Levels() = std::move(levels);
    // The messages wait until the corrected table is in place, so whatever runs while a box is
    // open finds the new levels.
    for (const std::string& complaint : complaints)
        platform::ShowMessageBox(complaint, kCaption);
}

const std::vector<CBonusWindow::CLevel>& CBonusWindow::GetBonusLevels() { return Levels(); }

void CBonusWindow::ResetBonusLevels() { Levels().clear(); }

bool CBonusWindow::IsBonusLevel(const CPlayer* player) {
    if (!player)
        return false;
    // Widened to 64 bits before adding, so the largest 32-bit level does not overflow. A last
    // opened level of -1 gives 0, the first row of the table.
    const int64_t next = static_cast<int64_t>(player->GetLastOpenedBonusLevel()) + 1;
    const std::vector<CLevel>& levels = Levels();
    if (next < 0 || next >= static_cast<int64_t>(levels.size()))
        return false;
    const int index = static_cast<int>(next);
    // The table's next level is due only when the player stands at the level it is tied to and has
    // not done it yet.
    return levels[static_cast<size_t>(index)].beforeLevel == player->GetLevel() &&
           !player->IsBonusLevelDone(index);
}

// ---- the window ----

CBonusWindow::CBonusWindow() : kv::gui::CLuaWindow(nullptr, nullptr) {}

// Building the window is what opens the next level: when the player stands at the level named in
// that row, the player's last opened level moves up by one. With 1 as the last opened level and a
// matching row 2, both the player and mCurrentLevel end at 2. Without a match the window shows the
// levels opened so far.
CBonusWindow::CBonusWindow(CPlayer* player) : kv::gui::CLuaWindow(nullptr, nullptr) {
    if (!player)
        return;
    // For a player that no shared pointer holds this link is empty, and GetPlayer then returns
    // null.
    mPlayer = player->weak_from_this();
    const int64_t next = static_cast<int64_t>(player->GetLastOpenedBonusLevel()) + 1;
    const std::vector<CLevel>& levels = Levels();
    if (next >= 0 && next < static_cast<int64_t>(levels.size()) &&
        levels[static_cast<size_t>(next)].beforeLevel == player->GetLevel())
        player->SetLastOpenedBonusLevel(static_cast<int32_t>(next));
    mCurrentLevel = player->GetLastOpenedBonusLevel();
}

// A loaded player that nothing else took goes with the window.
CBonusWindow::~CBonusWindow() { GetPlayer(); }

// Const for its callers, yet the first call after loading settles who owns the player that was
// read. The raw pointer is cleared before anything else, so that decision is made once and the
// player cannot get two separate owners.
CPlayer* CBonusWindow::GetPlayer() const {
    if (CPlayer* loaded = mLoadedPlayer) {
        // A game saved with the window took the player after the window was
        // read; a player no game took is the window's own. The game (or
        // another window) may have freed it before this window looked: such a
        // player is gone, and is not touched.
        mLoadedPlayer = nullptr;
        if (!CPlayer::IsLive(loaded))
            return nullptr;
        mPlayer = loaded->weak_from_this();
        // An expired link means that no shared pointer holds the player, so the window takes it
        // over and frees it at its own end.
        if (mPlayer.expired()) {
            mOwnedPlayer.reset(loaded);
            mPlayer = mOwnedPlayer;
        }
    }
    // The lock lasts only for this statement. The plain pointer is for immediate use, since the
    // window does not keep a player owned elsewhere alive.
    return mPlayer.lock().get();
}

// The links are weak, so a button that was destroyed gives null. One that still exists but hangs
// under another parent, or under none, is treated the same way.
boost::shared_ptr<kv::gui::CButtonWidget> CBonusWindow::Button(const ButtonLink& link) const {
    boost::shared_ptr<kv::gui::CButtonWidget> button = link.lock();
    if (button && button->GetParent() != this)
        button.reset();
    return button;
}

// Buttons that are gone appear as null instead of being left out, because a pair's position in the
// list is its level number.
std::vector<std::pair<kv::gui::CButtonWidget*, kv::gui::CButtonWidget*>> CBonusWindow::GetLevelButtons()
    const {
    std::vector<std::pair<kv::gui::CButtonWidget*, kv::gui::CButtonWidget*>> buttons;
    for (const ButtonPair& pair : mLevelButtons)
        buttons.emplace_back(Button(pair.first).get(), Button(pair.second).get());
    return buttons;
}

// Names CBaseWindow directly, so anything CLuaWindow would do with the move is passed over;
// MouseDrag and MouseUp do the same.
void CBonusWindow::MouseMove(int x, int y) { kv::gui::CBaseWindow::MouseMove(x, y); }

void CBonusWindow::MouseDrag(int x, int y) { kv::gui::CBaseWindow::MouseDrag(x, y); }

// Neither takes a click for itself nor starts a drag.
bool CBonusWindow::MouseDown(int x, int y, int button, int mods) {
    return kv::gui::CWidgetComposition::MouseDown(x, y, button, mods);
}

void CBonusWindow::MouseUp(int x, int y, int button) { kv::gui::CBaseWindow::MouseUp(x, y, button); }

void CBonusWindow::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    const auto held = t.Hold();
    // Has to come first: the loop below looks up the level buttons by name among the window's
    // children.
    kv::gui::CLuaWindow::LoadTemplate(t);
    t.GetAttribute("show_time", mShowTime);
    t.GetAttribute("color_overlay", mColors[0]);
    t.GetAttribute("color_selected", mColors[1]);
    t.GetAttribute("image_offset", mImageOffset);

    // A template applied again has dropped the old buttons and any picture.
    mLevelButtons.clear();
    mAssembledLevel = -1;
    CPlayer* player = GetPlayer();
    // Level numbers come from the names: "image1" with "image1_hidden" is level 0, the next pair
    // level 1. The first incomplete pair ends the search, so with image1, image2 and image4 the
    // window has two levels.
    for (int i = 1;; ++i) {
        const std::string name = "image" + std::to_string(i);
        const auto picture = boost::dynamic_pointer_cast<kv::gui::CButtonWidget>(GetWidget(name));
        const auto placeholder =
            boost::dynamic_pointer_cast<kv::gui::CButtonWidget>(GetWidget(name + "_hidden"));
        if (!picture || !placeholder)
            break;
        const int level = i - 1;
        // A done level shows its picture button and hides the placeholder. An opened one that is
        // not done shows a placeholder that can be pressed, and one not opened yet a placeholder
        // that cannot. EnableLevelButtons calls only Disable, so the choice made here through
        // DisableButton is not its concern.
        placeholder->DisableButton(true);
        if (level <= mCurrentLevel && player && player->IsBonusLevelDone(level)) {
            placeholder->Hide(true);
            placeholder->Disable(true);
        } else {
            if (level <= mCurrentLevel)
                placeholder->DisableButton(false);
            picture->Hide(true);
            picture->Disable(true);
            picture->DisableButton(true);
        }
        mLevelButtons.emplace_back(placeholder, picture);
    }
}

// True as well when there is nothing to check: without a player, or with a last opened level of
// -1, where the loop does not run.
bool CBonusWindow::EveryOpenedLevelDone() const {
    const CPlayer* player = GetPlayer();
    if (!player)
        return true;
    for (int level = 0; level <= player->GetLastOpenedBonusLevel(); ++level)
        if (!player->IsBonusLevelDone(level))
            return false;
    return true;
}

// Used to lock the buttons while a picture is shown and to free them when it has left. It covers
// both buttons of a pair, the hidden one included.
void CBonusWindow::EnableLevelButtons(bool enable) {
    for (const ButtonPair& pair : mLevelButtons)
        for (const ButtonLink& link : {pair.first, pair.second})
            if (const auto button = Button(link))
                button->Disable(!enable);
}

void CBonusWindow::OnAction(const std::string& action, kv::gui::CBaseWidget* source) {
    // The scripts' handlers may drop the window.
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    if (action == kPressedAction && source) {
        size_t index = 0;
        // For a source that is no level button the index ends at the size of the list, and
        // Assemble turns that down. A missing button compares as null and cannot match, since
        // source was checked above.
        while (index < mLevelButtons.size() && Button(mLevelButtons[index].first).get() != source &&
               Button(mLevelButtons[index].second).get() != source)
            ++index;
        Assemble(static_cast<int>(index), 0);
    } else if (action == kOverAction && source) {
        for (const ButtonPair& pair : mLevelButtons) {
            const auto placeholder = Button(pair.first);
            const auto picture = Button(pair.second);
            // A disabled button stays silent here. The two sounds tell a level still to be
            // assembled from one whose picture is already shown.
            if (placeholder.get() == source && placeholder->GetState() != kv::gui::CButtonWidget::disabled) {
                PlayBonusSound("sound_bonus_level_over1");
                break;
            }
            if (picture.get() == source && picture->GetState() != kv::gui::CButtonWidget::disabled) {
                PlayBonusSound("sound_bonus_level_over2");
                break;
            }
        }
    } else if (action == kDisabledAction && source) {
        for (const ButtonPair& pair : mLevelButtons)
            if (Button(pair.first).get() == source || Button(pair.second).get() == source) {
                PlayBonusSound("sound_bonus_level_disabled");
                break;
            }
    } else if (action == kFinishedAction) {
        // Only a picture still shown marks a level: a second report (or one
        // raised by a script) finds none and sets no bit.
        const int level = mAssembledLevel;
        if (level >= 0 && level < static_cast<int>(mLevelButtons.size())) {
            // The level is marked before EveryOpenedLevelDone is asked below; in the other order
            // the level just finished would still count as open.
            if (CPlayer* player = GetPlayer())
                player->SetBonusLevelDone(level);
            const ButtonPair& pair = mLevelButtons[static_cast<size_t>(level)];
            if (const auto placeholder = Button(pair.first)) {
                // From here on the pair looks as LoadTemplate would set it up for a done level:
                // the placeholder gives way to the picture button, which can be pressed to see the
                // picture again.
                placeholder->Hide(true);
                placeholder->DisableButton(true);
            }
            if (const auto picture = Button(pair.second)) {
                picture->Hide(false);
                picture->DisableButton(false);
            }
        }
        EnableLevelButtons(true);
        mAssembledLevel = -1;
        if (EveryOpenedLevelDone())
            if (const auto skip = boost::dynamic_pointer_cast<kv::gui::CButtonWidget>(GetWidget(kSkipButton)))
                skip->SetText(kSkipText, 0);
    }
    // Comes last, so the base class and the scripts behind it find the level marked, the buttons
    // free and no picture on record.
    kv::gui::CLuaWindow::OnAction(action, source);
}

// Needs both a row in the table and a pair of buttons for the index, as either list may be the
// longer one. A call with no such level, or while another picture is shown, does nothing; a
// picture already waiting for removal does not block a new one.
void CBonusWindow::Assemble(int index, int delay) {
    const std::vector<CLevel>& levels = Levels();
    if (index < 0 || index >= static_cast<int>(levels.size()) ||
        index >= static_cast<int>(mLevelButtons.size()))
        return;
    // One picture at a time: the buttons are off while one is shown.
    for (const WidgetPtr& child : GetChildren())
        if (dynamic_cast<const CAssembleImageWidget*>(child.get()) && !IsRemovalPending(child.get()))
            return;
    const auto placeholder = Button(mLevelButtons[static_cast<size_t>(index)].first);
    if (!placeholder)
        return;
    const Sexy::FRect& r = placeholder->GetRect();
    // The centre of the placeholder, where the flight begins and ends: a button at x 100 with a
    // width of 80 gives 140.
    const Sexy::SexyVector2 start(r.mX + r.mWidth * 0.5f, r.mY + r.mHeight * 0.5f);
    const CPlayer* player = GetPlayer();
    const bool done = player && player->IsBonusLevelDone(index);
    // The hint is meant for a player whose only opened level is the first and who has not finished
    // it.
    const bool showHint = player && player->GetLastOpenedBonusLevel() == 0 && !done;
    const CLevel& level = levels[static_cast<size_t>(index)];
    const auto picture = boost::make_shared<CAssembleImageWidget>(level.image, level.rows, level.cols, done,
                                                                  start, showHint, delay, this);
    // Centred at full size: a picture 500 wide in a window 800 wide goes to x 150. Once the
    // picture starts to arrive, its own Update sets place and size.
    picture->MoveTo((GetRect().mWidth - picture->GetRect().mWidth) * 0.5f,
                    (GetRect().mHeight - picture->GetRect().mHeight) * 0.5f);
    AddWidget(picture);
    // OnAction reads this when the picture reports its end; without it no level would be marked.
    mAssembledLevel = index;
    EnableLevelButtons(false);
}

// Replaces the veil by a new one that fades from 0 to 64 or from 64 back to 0. The old one is
// removed first, since both carry the same id.
void CBonusWindow::SetDarkening(bool on) {
    RemoveWidget(std::string(kDarkenWidget));
    const int from = on ? 0 : kDarkenAlpha;
    const int to = on ? kDarkenAlpha : 0;
    const float width = GetRect().mWidth;
    const float height = GetRect().mHeight;
    auto node =
        boost::make_shared<kv::graphics::CParticleNode>(kv::graphics::CParticleNode::EmitterPtr(), true);
    node->SetImage("image_blank");
    node->SetDrawMode(false);
    node->SetColor(Sexy::Color(0, 0, 0, from));
    // The veil covers the window, whatever its size.
    node->SetPosition(width * 0.5f, height * 0.5f);
    node->SetSize(width, height);
    auto fade = boost::make_shared<kv::graphics::CFadeAction>(from, to);
    fade->StartActionTime(0);
    // The same show time drives the picture's flight, so the veil and the picture change over the
    // same span.
    fade->EndActionTime(mShowTime);
    node->AddAction(fade);
    auto veil = boost::make_shared<kv::gui::CParticleWidget>(kDarkenWidget, kDarkenLayer);
    veil->AddParticleNode(node);
    veil->Start();
    AddWidget(veil);
}

template <class Archive>
void CBonusWindow::save(Archive& ar, const unsigned int /*version*/) const {
    // Plain pointers, with null for a missing button, let Boost record which objects the pairs
    // mean; load turns them back into weak links. The order of the fields here has to match load.
    std::vector<std::pair<kv::gui::CButtonWidget*, kv::gui::CButtonWidget*>> buttons = GetLevelButtons();
    ar << buttons;
    ar << mCurrentLevel;
    ar << mAssembledLevel;
    ar << mShowTime;
    ar << mImageOffset;
    ar << mColors;
    const CPlayer* player = GetPlayer();
    ar << player;
    ar << boost::serialization::base_object<kv::gui::CLuaWindow>(*this);
}

template <class Archive>
void CBonusWindow::load(Archive& ar, const unsigned int /*version*/) {
    // The buttons come first here, the children that own them after.
    std::vector<std::pair<kv::gui::CButtonWidget*, kv::gui::CButtonWidget*>> buttons;
    ar >> buttons;
    ar >> mCurrentLevel;
    ar >> mAssembledLevel;
    ar >> mShowTime;
    ar >> mImageOffset;
    ar >> mColors;
    CPlayer* player = nullptr;
    kv::data::LoadOwnedPointer(ar, player);
    mPlayer.reset();
    mOwnedPlayer.reset();
    // Kept as a plain pointer for now: a game read from the same archive may take the player
    // later, so GetPlayer settles the ownership at its first call.
    mLoadedPlayer = player;
    ar >> boost::serialization::base_object<kv::gui::CLuaWindow>(*this);
    // -1 stands for no picture. A level that is too high passes here and is caught by the range
    // check in OnAction.
    if (mAssembledLevel < -1)
        throw CDamagedArchive("a bonus window shows a level below -1");
    // Only the window's own children are kept as its level buttons.
    auto child = [this](kv::gui::CButtonWidget* button) -> ButtonLink {
        // A null button stays in its pair as an empty link, so the pairs after it keep their level
        // numbers.
        if (!button)
            return ButtonLink();
        // Turns the plain pointer into a link to the child's shared owner. This works only after
        // the base class was read above, because that is what restores the children.
        for (const WidgetPtr& widget : GetChildren())
            if (widget.get() == button)
                return boost::static_pointer_cast<kv::gui::CButtonWidget>(widget);
        throw CDamagedArchive("a bonus window's level button is not its child");
    };
    mLevelButtons.clear();
    for (const auto& pair : buttons)
        mLevelButtons.emplace_back(child(pair.first), child(pair.second));
}

// The template bodies live in this source file, so each archive class in use needs its line here;
// without one, the link fails.
template void CBonusWindow::save(boost::archive::binary_oarchive&, const unsigned int) const;
template void CBonusWindow::load(boost::archive::binary_iarchive&, const unsigned int);
template void CBonusWindow::load(kv::data::CCheckedIArchive&, const unsigned int);

// ---- the picture ----

CBonusWindow::CAssembleImageWidget::CAssembleImageWidget() : kv::gui::CWidgetComposition("", kPictureLayer) {
    // Starts with a single piece in cell 0, 0, so the picture is not without pieces before load
    // fills it.
    mPieces.resize(1);
    mPieces[0].placedRow = 0;
    mPieces[0].placedCol = 0;
}

CBonusWindow::CAssembleImageWidget::CAssembleImageWidget(const std::string& imageId, int rows, int cols,
                                                         bool done, const Sexy::SexyVector2& startPoint,
                                                         bool showHint, int delay, CBonusWindow* window)
    : kv::gui::CWidgetComposition("", kPictureLayer),
      mImageId(imageId),
      mRows(static_cast<uint32_t>(Cuts(rows))),
      mCols(static_cast<uint32_t>(Cuts(cols))),
      mShowHint(showHint),
      mDelay(delay),
      mDone(done),
      mWindow(window),
      mStartPoint(startPoint) {
    // Divides the picture's size by the rows and columns, which the initialiser list has already
    // limited to at least 1.
    FindImage();
    if (!mImage)
        platform::ShowMessageBox(std::string(kErrorPrefix) + "no picture \"" + imageId + "\"", kCaption);
    const int n = static_cast<int>(mRows * mCols);
    mPieces.reserve(static_cast<size_t>(n));
    for (uint32_t i = 0; i < mRows; ++i)
        for (uint32_t j = 0; j < mCols; ++j) {
            Piece piece;
            piece.sourceRow = static_cast<int32_t>(i);
            piece.sourceCol = static_cast<int32_t>(j);
            if (done) {
                piece.placedRow = piece.sourceRow;
                piece.placedCol = piece.sourceCol;
            }
            mPieces.push_back(piece);
        }
    if (!done) {
        // Cells handed out column by column, each to a piece drawn at random
        // among those still without one.
        for (int k = 0; k < n; ++k) {
            // Cell k goes to the first piece without a cell, searching from a random index below n
            // - k and wrapping round at the end. Before this step exactly k pieces have cells, so
            // a free one is always found. With four pieces and k = 3 the start is 0 and the search
            // walks on to the last free piece.
            size_t at = static_cast<size_t>(platform::Rand() % (n - k));
            while (mPieces[at].placedRow != -1)
                at = (at + 1) % mPieces.size();
            // Fills one column after another: with 2 rows, k = 3 gives row 1 of column 1 and k = 4
            // gives row 0 of column 2.
            mPieces[at].placedRow = static_cast<int32_t>(static_cast<uint32_t>(k) % mRows);
            mPieces[at].placedCol = static_cast<int32_t>(static_cast<uint32_t>(k) / mRows);
        }
    }
    Resize(mImage ? static_cast<float>(mImage->GetWidth()) : 0.0f,
           mImage ? static_cast<float>(mImage->GetHeight()) : 0.0f);
}

// Whole-number division: a picture 301 wide in 2 columns has pieces 150 wide, and the last pixel
// column belongs to no piece. Without a picture both sizes are 0.
void CBonusWindow::CAssembleImageWidget::FindImage() {
    mImage = FindBoardImage(mImageId);
    mPieceWidth = mImage ? mImage->GetWidth() / static_cast<int>(mCols) : 0;
    mPieceHeight = mImage ? mImage->GetHeight() / static_cast<int>(mRows) : 0;
}

// Found through the parent, so it is null while the picture hangs in no bonus window; the callers
// test for that.
CBonusWindow* CBonusWindow::CAssembleImageWidget::Window() const {
    return dynamic_cast<CBonusWindow*>(const_cast<kv::gui::CWidgetComposition*>(GetParent()));
}

bool CBonusWindow::CAssembleImageWidget::IsAssembled() const {
    return std::all_of(mPieces.begin(), mPieces.end(), [](const Piece& p) { return p.InPlace(); });
}

void CBonusWindow::CAssembleImageWidget::Update(float dt) {
    // The report and the removal further down can drop the last other reference to the picture
    // while this method still runs.
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    kv::gui::CWidgetComposition::Update(dt);
    if (mState == playing) {
        mAlpha = 255;
        return;
    }
    mTimer += dt;
    CBonusWindow* window = Window();
    if (mState == waiting) {
        if (!(mTimer > static_cast<float>(mDelay)))
            return;
        // There is no return after this: the same update goes on as arriving with the timer at 0,
        // so the first frame drawn already has the small starting size and place.
        mTimer = 0;
        mState = arriving;
        if (window)
            window->SetDarkening(true);
        PlayBonusSound("sound_bonus_level_arrive");
    }
    // Without a window the show time is 0, which FlightShare and the test at the end both take as
    // a flight that is over at once.
    const float showTime = window ? window->GetShowTime() : 0.0f;
    float f = FlightShare(mTimer, showTime);
    // Leaving is the arrival run backwards: a quarter of the way through, the share is 0.75, and
    // it ends at 0 on the button.
    if (mState == leaving)
        f = 1.0f - f;
    mAlpha = static_cast<int32_t>(f * 255.0f);
    const float imageWidth = mImage ? static_cast<float>(mImage->GetWidth()) : 0.0f;
    const float imageHeight = mImage ? static_cast<float>(mImage->GetHeight()) : 0.0f;
    Resize(f * imageWidth, f * imageHeight);
    if (const kv::gui::CWidgetComposition* parent = GetParent()) {
        const Sexy::SexyVector2 offset = window ? window->GetImageOffset() : Sexy::SexyVector2();
        const float sx = mStartPoint.x, sy = mStartPoint.y;
        const Sexy::FRect& r = GetRect();
        // The centre moves in a straight line from the start point to the middle of the parent,
        // and half of the present size turns it into a corner, so Resize has to come before. From
        // 140 in a parent 800 wide, a share of 0.5 puts the centre at 270; a picture 500 wide is
        // then 250 wide and goes to x 145, less the offset.
        MoveTo(f * (parent->GetRect().mWidth * 0.5f - sx) + sx - r.mWidth * 0.5f - offset.x,
               f * (parent->GetRect().mHeight * 0.5f - sy) + sy - r.mHeight * 0.5f - offset.y);
    }
    // The flight ends in the first update past the show time. By then the share has been cut to
    // its end value, so the picture rests exactly at its goal.
    if (!(mTimer > showTime) && showTime > 0)
        return;
    mTimer = 0;
    if (mState == leaving) {
        if (kv::gui::CWidgetComposition* parent = GetParent()) {
            // The report comes before the removal, so the window marks the level and frees its
            // buttons while the picture is still its child.
            parent->OnAction(kFinishedAction, nullptr);
            // The scripts' handler may have moved the picture already.
            if (kv::gui::CWidgetComposition* still = GetParent())
                still->RemoveWidget(this);
        }
    } else if (mShowHint) {
        kv::lua::CLua::Call(kv::lua::CLua::FindById(kGeneralMachine), "create_dialog", window,
                            std::string("bonus_level_hint"));
    }
    mState = playing;
}

// Restarts the timer so that Update plays the whole way back, and clears the completion effect
// while the veil fades out.
void CBonusWindow::CAssembleImageWidget::Leave() {
    mState = leaving;
    mTimer = 0;
    PlayBonusSound("sound_bonus_level_depart");
    if (CBonusWindow* window = Window()) {
        window->RemoveWidget(std::string(kEffectWidget));
        window->SetDarkening(false);
    }
}

bool CBonusWindow::CAssembleImageWidget::MouseDown(int x, int y, int button, int /*mods*/) {
    // A click while the picture waits or flies is not taken.
    if (mState != playing)
        return false;
    // A picture that cannot be shown has nothing to play: the first click
    // sends it back.
    if (IsAssembled() || !mImage || (button == kMiddleButton && CheatsEnabled())) {
        Leave();
        return true;
    }
    const Sexy::FRect& r = GetRect();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (fx < r.mX || fx >= r.mX + r.mWidth || fy < r.mY || fy >= r.mY + r.mHeight)
        return false;
    // From here on the click is measured from the picture's corner, the same origin the cells use.
    // With pieces 150 by 100, a click at 160, 90 lies in column 1, row 0.
    const int dx = static_cast<int>(fx - r.mX);
    const int dy = static_cast<int>(fy - r.mY);
    Piece* hit = nullptr;
    for (Piece& piece : mPieces) {
        const int left = mPieceWidth * piece.placedCol;
        const int top = mPieceHeight * piece.placedRow;
        if (dx >= left && dx < left + mPieceWidth && dy >= top && dy < top + mPieceHeight) {
            hit = &piece;
            break;
        }
    }
    if (!mSelected || !hit) {
        // The first click selects a piece. With one selected, a click that meets no piece stores
        // null and so drops the selection.
        mSelected = hit;
        PlayBonusSound("sound_bonus_level_select");
    } else if (hit == mSelected) {
        mSelected = nullptr;
        PlayBonusSound("sound_bonus_level_select");
    } else if (hit->placedRow == mSelected->placedRow &&
               std::abs(hit->placedCol - mSelected->placedCol) == 1) {
        // Both pieces are in the same row, so exchanging the columns is enough to swap their
        // cells; the branch below does the same with rows. Pieces that only touch at a corner fit
        // neither branch.
        std::swap(hit->placedCol, mSelected->placedCol);
        mSelected = nullptr;
        PlayBonusSound("sound_bonus_level_move");
    } else if (hit->placedCol == mSelected->placedCol &&
               std::abs(hit->placedRow - mSelected->placedRow) == 1) {
        std::swap(hit->placedRow, mSelected->placedRow);
        mSelected = nullptr;
        PlayBonusSound("sound_bonus_level_move");
    } else {
        mSelected = hit;
        PlayBonusSound("sound_bonus_level_select");
    }
    // An assembled picture left this method near the top, so this is true only right after the
    // swap that completes it. The win sound and the effect therefore start once, and the next
    // click sends the picture back.
    if (IsAssembled()) {
        PlayBonusSound("sound_bonus_level_win");
        StartCompletionEffect();
    }
    return true;
}

void CBonusWindow::CAssembleImageWidget::StartCompletionEffect() {
    CBonusWindow* window = Window();
    if (!window || !mImage)
        return;
    // Lua source text that yields the picture's size: for 500 by 300 it reads "return function()
    // return 500, 300 end".
    const std::string parameter = "return function() return " + std::to_string(mImage->GetWidth()) + ", " +
                                  std::to_string(mImage->GetHeight()) + " end";
    auto emitter = boost::make_shared<kv::graphics::CLuaParamStringEmitter>(
        kv::lua::CLua::FindById(kGeneralMachine), "bonus_level_complete_effect", parameter, kEffectPeriod);
    auto node = boost::make_shared<kv::graphics::CParticleNode>(emitter, true);
    node->Start();
    auto effect = boost::make_shared<kv::gui::CParticleWidget>(kEffectWidget, kEffectLayer);
    effect->AddParticleNode(node);
    effect->MoveTo(GetRect().mX, GetRect().mY);
    window->RemoveWidget(std::string(kEffectWidget));
    window->AddWidget(effect);
}

void CBonusWindow::CAssembleImageWidget::Draw(Sexy::Graphics* g) {
    if (mState == waiting || !g)
        return;
    {
        // The state is saved for this block alone, so the tint set for the pieces does not carry
        // over to the children drawn after it.
        Sexy::GraphicsState state(g);
        BeginDraw(g);
        const CBonusWindow* window = Window();
        const Sexy::Color overlay = window ? window->GetOverlayColor() : Sexy::Color(0, 0, 0, 255);
        const Sexy::Color selected = window ? window->GetSelectedColor() : Sexy::Color(0, 0, 0, 255);
        g->SetColorizeImages(true);
        // One colour for all pieces: a picture sent back unfinished fades out without the overlay
        // on its misplaced pieces.
        if (mState == leaving)
            g->SetColor(Sexy::Color(255, 255, 255, mAlpha));
        const float imageWidth = mImage ? static_cast<float>(mImage->GetWidth()) : 0.0f;
        const float imageHeight = mImage ? static_cast<float>(mImage->GetHeight()) : 0.0f;
        for (const Piece& piece : mPieces) {
            if (!mImage || imageWidth <= 0 || imageHeight <= 0)
                break;
            // The source cell says which part of the picture a piece shows, the placed cell where
            // it is drawn.
            const Sexy::Rect src(mPieceWidth * piece.sourceCol, mPieceHeight * piece.sourceRow, mPieceWidth,
                                 mPieceHeight);
            if (mState == playing) {
                if (&piece == mSelected)
                    g->SetColor(selected);
                else if (!piece.InPlace())
                    g->SetColor(overlay);
                else
                    g->SetColor(Sexy::Color(255, 255, 255, 255));
                g->DrawImage(mImage,
                             Sexy::Rect(mPieceWidth * piece.placedCol, mPieceHeight * piece.placedRow,
                                        mPieceWidth, mPieceHeight),
                             src);
                continue;
            }
            if (mState == arriving) {
                Sexy::Color colour = piece.InPlace() ? Sexy::Color(255, 255, 255, 255) : overlay;
                // The fade replaces the overlay's own alpha, so misplaced pieces fade in at the
                // same rate as the others.
                colour.mAlpha = mAlpha;
                g->SetColor(colour);
            }
            Sexy::Transform2D t;
            // Moves to the centre of the piece's cell at full size, then scales by the present
            // size, so position and piece shrink together. For pieces 150 wide, column 1 has its
            // centre at 225, which a half-size picture brings to 112.5.
            t.Translate(mPieceWidth * piece.placedCol + mPieceWidth * 0.5,
                        mPieceHeight * piece.placedRow + mPieceHeight * 0.5);
            t.Scale(GetRect().mWidth / imageWidth, GetRect().mHeight / imageHeight);
            g->DrawImageTransform(mImage, t, src);
        }
    }
    kv::gui::CWidgetComposition::Draw(g);
}

template <class Archive>
void CBonusWindow::CAssembleImageWidget::load(Archive& ar, const unsigned int /*version*/) {
    ar >> mImageId;
    ar >> mRows;
    ar >> mCols;
    ar >> mPieces;
    // These two sizes are read to keep the archive in step; FindImage works them out again at the
    // end.
    ar >> mPieceWidth;
    ar >> mPieceHeight;
    mShowHint = archive_checks::LoadBool(ar);
    ar >> mDelay;
    mDone = archive_checks::LoadBool(ar);
    kv::data::LoadReference(ar, mWindow);
    ar >> mTimer;
    ar >> mStartPoint;
    // Read as a plain number and checked below, so no value outside the known states is cast to
    // State.
    int32_t state = 0;
    ar >> state;
    ar >> mAlpha;
    ar >> boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);

    // Comes before the other checks because the product below and the divisions in FindImage rely
    // on these limits.
    if (mRows < 1 || mCols < 1 || mRows > static_cast<uint32_t>(kMaxCuts) ||
        mCols > static_cast<uint32_t>(kMaxCuts))
        throw CDamagedArchive("a bonus picture cut outside 1 to 64 rows or columns");
    if (mPieces.size() != static_cast<size_t>(mRows) * mCols)
        throw CDamagedArchive("a bonus picture with another number of pieces than its cells");
    std::set<std::pair<int32_t, int32_t>> sources, places;
    auto inside = [this](int32_t row, int32_t col) {
        return row >= 0 && col >= 0 && static_cast<uint32_t>(row) < mRows &&
               static_cast<uint32_t>(col) < mCols;
    };
    for (const Piece& piece : mPieces) {
        if (!inside(piece.sourceRow, piece.sourceCol) || !inside(piece.placedRow, piece.placedCol))
            throw CDamagedArchive("a bonus picture's piece outside its cells");
        sources.emplace(piece.sourceRow, piece.sourceCol);
        places.emplace(piece.placedRow, piece.placedCol);
    }
    // Sets drop duplicates: in a 2 by 2 picture with two pieces on cell 0, 0, three places remain
    // for four pieces. With the range check above, equal sizes prove that each cell is used once,
    // so the picture can be completed by swaps.
    if (sources.size() != mPieces.size() || places.size() != mPieces.size())
        throw CDamagedArchive("two pieces of a bonus picture share a cell");
    if (state < waiting || state > leaving)
        throw CDamagedArchive("a bonus picture in an unknown state");
    if (mAlpha < 0 || mAlpha > 255)
        throw CDamagedArchive("a bonus picture's alpha outside 0 to 255");
    mState = static_cast<State>(state);
    // Points into the list of pieces, which was just read anew, so an earlier selection would no
    // longer be valid.
    mSelected = nullptr;
    // The picture's pieces are measured on the picture found now.
    FindImage();
}

template void CBonusWindow::CAssembleImageWidget::load(boost::archive::binary_iarchive&, const unsigned int);
template void CBonusWindow::CAssembleImageWidget::load(kv::data::CCheckedIArchive&, const unsigned int);

}  // namespace tg
