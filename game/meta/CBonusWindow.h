#pragma once
// The bonus window: one button per bonus level of "properties\bonus_levels.xml",
// the player's next bonus level opened when the window is made, and the
// picture of a level cut into pieces that the player puts back together by
// swapping neighbours. A finished picture marks its level done in the
// player's progress.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/ArchiveReference.h"
#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CPlayer.h"
#include "platform/Color.h"
#include "platform/SexyVector2.h"

namespace Sexy {
class Image;
}

namespace tg {

class CBonusWindow : public kv::gui::CLuaWindow {
public:
    static constexpr const char* kBonusLevelsFile = "properties\\bonus_levels.xml";
    // A picture is cut into at most this many rows and columns.
    static constexpr int kMaxCuts = 64;

    // One row of the bonus-level table.
    struct CLevel {
        std::string image;
        int beforeLevel = 0;
        int rows = 2;
        int cols = 2;
    };

    // The picture of one bonus level, cut into rows x cols pieces. It waits
    // for its delay, flies in from the level button, is played, and flies
    // back once assembled and clicked; then it reports "assembling_finished"
    // to the window and leaves it.
    class CAssembleImageWidget : public kv::gui::CWidgetComposition {
    public:
        enum State : int32_t { waiting = 0, playing = 1, arriving = 2, leaving = 3 };

        // Where a piece of the picture stands: it shows the source cell and
        // stands in the placed cell.
        struct Piece {
            int32_t sourceRow = 0;
            int32_t sourceCol = 0;
            int32_t placedRow = -1;
            int32_t placedCol = -1;

            bool InPlace() const { return sourceRow == placedRow && sourceCol == placedCol; }
            template <class Archive>
            void serialize(Archive& ar, const unsigned int /*version*/) {
                ar& sourceRow;
                ar& sourceCol;
                ar& placedRow;
                ar& placedCol;
            }
        };

        // For archive loading: no picture, one piece.
        CAssembleImageWidget();
        // Rows and cols are taken as 1 to kMaxCuts. An unknown picture is
        // reported in a message box; the widget then shows nothing and
        // leaves at the first click. Not done: the pieces are shuffled with
        // the program's random generator.
        CAssembleImageWidget(const std::string& imageId, int rows, int cols, bool done,
                             const Sexy::SexyVector2& startPoint, bool showHint, int delay,
                             CBonusWindow* window);

        void Draw(Sexy::Graphics* g) override;
        void Update(float dt) override;
        bool MouseDown(int x, int y, int button, int mods) override;

        bool IsAssembled() const;
        State GetState() const { return mState; }
        int GetAlpha() const { return mAlpha; }
        float GetTimer() const { return mTimer; }
        const std::vector<Piece>& GetPieces() const { return mPieces; }
        // Null when no piece is selected.
        const Piece* GetSelected() const { return mSelected; }
        int GetPieceWidth() const { return mPieceWidth; }
        int GetPieceHeight() const { return mPieceHeight; }
        unsigned int GetRows() const { return mRows; }
        unsigned int GetCols() const { return mCols; }
        const std::string& GetImageId() const { return mImageId; }
        bool IsShowHint() const { return mShowHint; }
        bool IsDone() const { return mDone; }

    private:
        friend class boost::serialization::access;

        // The window the picture is shown in: its parent, when that is a
        // bonus window (the picture never reads a window it has left).
        CBonusWindow* Window() const;
        void FindImage();
        void StartCompletionEffect();
        void Leave();

        template <class Archive>
        void save(Archive& ar, const unsigned int /*version*/) const {
            ar << mImageId;
            ar << mRows;
            ar << mCols;
            ar << mPieces;
            ar << mPieceWidth;
            ar << mPieceHeight;
            ar << mShowHint;
            ar << mDelay;
            ar << mDone;
            const CBonusWindow* window = Window();
            ar << window;
            ar << mTimer;
            ar << mStartPoint;
            ar << mState;
            ar << mAlpha;
            ar << boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        }
        template <class Archive>
        void load(Archive& ar, const unsigned int /*version*/);
        BOOST_SERIALIZATION_SPLIT_MEMBER()

        std::string mImageId;
        Sexy::Image* mImage = nullptr;
        uint32_t mRows = 1;
        uint32_t mCols = 1;
        Piece* mSelected = nullptr;
        int32_t mPieceWidth = 0;
        int32_t mPieceHeight = 0;
        std::vector<Piece> mPieces;
        bool mShowHint = false;
        int32_t mDelay = 0;
        bool mDone = false;
        CBonusWindow* mWindow = nullptr;  // archived only; see Window()
        float mTimer = 0;
        Sexy::SexyVector2 mStartPoint;
        State mState = waiting;
        int32_t mAlpha = 0;
    };

    // For archive loading: no player.
    CBonusWindow();
    // Opens the player's next bonus level when it is due at the player's
    // current game level. The window follows the player only while a shared
    // pointer owns it (the game's); without one it reads no progress.
    explicit CBonusWindow(CPlayer* player);
    ~CBonusWindow() override;

    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    // The Lua window's template, "show_time", "color_overlay",
    // "color_selected", "image_offset", then the level buttons "image" + i
    // and "image" + i + "_hidden" for i = 1, 2, ...
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;
    void OnAction(const std::string& action, kv::gui::CBaseWidget* source) override;

    // Shows the picture of bonus level index; nothing for an index outside
    // the table or the level buttons, or while a picture is shown.
    void Assemble(int index, int delay);
    void AssembleCurrent(int delay) { Assemble(mCurrentLevel, delay); }
    // The black veil over the whole window, fading in or out over show time.
    void SetDarkening(bool on);

    int GetCurrentLevel() const { return mCurrentLevel; }
    int GetAssembledLevel() const { return mAssembledLevel; }
    float GetShowTime() const { return mShowTime; }
    const Sexy::SexyVector2& GetImageOffset() const { return mImageOffset; }
    const Sexy::Color& GetOverlayColor() const { return mColors[0]; }
    const Sexy::Color& GetSelectedColor() const { return mColors[1]; }
    // Null when the window has no player or the player is gone.
    CPlayer* GetPlayer() const;
    // The pair (placeholder, picture) of each level; a button that is no
    // longer the window's child is null.
    std::vector<std::pair<kv::gui::CButtonWidget*, kv::gui::CButtonWidget*>> GetLevelButtons() const;

    // True when the player's next bonus level is due at the player's current
    // game level and not completed yet.
    static bool IsBonusLevel(const CPlayer* player);

    // The bonus-level table.
    static void LoadBonusLevels();
    static void LoadBonusLevels(const std::string& path);
    static const std::vector<CLevel>& GetBonusLevels();
    // Forgets the table, as before start-up (for tests).
    static void ResetBonusLevels();

private:
    friend class boost::serialization::access;
    using ButtonLink = boost::weak_ptr<kv::gui::CButtonWidget>;
    using ButtonPair = std::pair<ButtonLink, ButtonLink>;

    // The button while it is one of the window's children: one a script has
    // moved elsewhere or dropped is no level button any more.
    boost::shared_ptr<kv::gui::CButtonWidget> Button(const ButtonLink& link) const;
    void EnableLevelButtons(bool enable);
    bool EveryOpenedLevelDone() const;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::vector<ButtonPair> mLevelButtons;
    int32_t mCurrentLevel = -1;
    int32_t mAssembledLevel = -1;
    float mShowTime = 500.0f;
    Sexy::SexyVector2 mImageOffset;
    Sexy::Color mColors[2] = {Sexy::Color(0, 0, 0, 255), Sexy::Color(0, 0, 0, 255)};
    // The player while a shared pointer owns it. After a load the pointer
    // read waits until the game saved with the window has taken it; a player
    // no game took is then held here. One freed in the meantime (its game
    // went first, or another window that held it) is gone for this window.
    mutable boost::weak_ptr<CPlayer> mPlayer;
    mutable boost::shared_ptr<CPlayer> mOwnedPlayer;
    mutable CPlayer* mLoadedPlayer = nullptr;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CBonusWindow, "tg::CBonusWindow")
BOOST_CLASS_EXPORT_KEY2(tg::CBonusWindow::CAssembleImageWidget, "tg::CBonusWindow::CAssembleImageWidget")
