-- The meta-game around the levels: the amulet bar, the coins, the player's
-- satisfaction and the god who watches it, and the life scene. scripts\main.lua
-- plays by these numbers; change them here to tune the game.
--
-- Amulets (properties\amulets.xml): the bar on the right of the game screen
-- shows one amulet, the lowest-numbered one the player has bought and not
-- filled yet. Every point the level's score gains (a shape put into a hole,
-- a stripe filled) fills amulet_units_per_point units of it; an amulet is
-- full at its score_value, and then brings its coins_value in coins and
-- makes room for the next bought amulet (what is left over goes into it).
-- A new game gives the player the amulet free_amulet, so that the bar is
-- never empty at the start; the shop sells the others.
--
-- Coins: a level won brings its score times coins_per_point, rounded down,
-- besides the coins of the amulets filled on the way.
--
-- Satisfaction (0 to 100, the gauge under the status line): every level
-- starts at satisfaction_start. A shape put into a hole raises it by
-- satisfaction_place, a stripe filled to its last hole by satisfaction_stripe;
-- a shape thrown into the bin lowers it by satisfaction_discard. It falls by
-- satisfaction_fall every second, and by satisfaction_crowded more while the
-- pipeline is crowded: within crowded_margin shapes of overflowing. At the
-- level's end (won or lost) it is added to the player's overall
-- satisfaction. Satisfaction costs nothing by itself: it is how pleased the
-- god is with the play.
--
-- The god (left of the board) follows the satisfaction: angry below 33,
-- normal from 33, happy from 66. While the god is happy its portrait glows;
-- it flashes when an amulet is filled. Below 50 the sky darkens, below 30 a
-- warning sounds, faster the lower it sinks (constants group "god_place" in
-- properties\constants.xml). Each level brings a new god, fading in over
-- god_show_time milliseconds.
--
-- Lives: the life scene under the buttons has one floor per life; a life
-- lost melts the top floor that is still whole. The levels up to a scene's
-- last level show that scene (properties\image_settings.xml).
meta_rules = {
  free_amulet = 0,
  amulet_units_per_point = 30,
  amulet_flash = 1000,  -- milliseconds

  coins_per_point = 0.1,

  satisfaction_start = 50,
  satisfaction_place = 3,
  satisfaction_stripe = 8,
  satisfaction_discard = 5,
  satisfaction_fall = 1,       -- per second
  satisfaction_crowded = 2,    -- per second, more
  crowded_margin = 3,          -- shapes short of the overflow
  gauge_roll_time = 800,       -- milliseconds the gauge takes to roll in

  -- The god's moods by satisfaction, as the god place shows them.
  moods = { { below = 33, mood = "angry" }, { below = 66, mood = "normal" }, { below = math.huge, mood = "happy" } },
  god_show_time = 1500,        -- milliseconds
  glow_flash = 800,            -- milliseconds

  scenes = { { last = 5, scene = "meadow" }, { last = math.huge, scene = "desert" } },
}
