-- Start-up, second part: run once loading has completed, before the second
-- call of init, which now opens the main menu.
--
-- The rules of play: a game is the levels of scripts\levels.lua played in
-- order by one profile's player. Each level brings its stripes of holes and
-- feeds shapes into the pipeline; a click on a shape in the pipeline takes it
-- to the cursor, a click on a hole of its form puts it in and scores, a click
-- on the discard bin throws it away. A level is won when its target score is
-- met; it is lost when its time runs out or the pipeline overflows, which
-- costs a life. The game ends after the last level ("You won") or when no
-- life is left; its score then goes into the local score table. Around the
-- levels runs the meta-game of scripts\meta_rules.lua: the amulet bar that
-- play fills, coins, the satisfaction the god watches, the life scene.
dofile("scripts\\levels.lua")
dofile("scripts\\meta_rules.lua")

local first_init = init

function init(app, agent, lua)
  first_init(app, agent, lua)
  show_main_menu()
end

-- Messages print one line each on standard output, so that a run can be
-- followed (and checked) from outside.
function report(text)
  print(text)
  io.stdout:flush()
end

------------------------------------------------------------------------
-- Profiles. The menu always has a current profile once one exists; the
-- first start makes one so that a game can be saved at once.
default_profile_name = "Player"

function current_profile()
  local profiles = profile_manager()
  local profile = profiles:GetCurrentProfile()
  if profile == nil and profiles:EnumProfiles() > 0 then
    profiles:SetCurrentProfile(0)
    profile = profiles:GetCurrentProfile()
  end
  return profile
end

function ensure_profile()
  local profile = current_profile()
  if profile == nil then
    local profiles = profile_manager()
    profiles:CreateProfile(default_profile_name)
    profiles:SetCurrentProfile(default_profile_name)
    profile = profiles:GetCurrentProfile()
  end
  return profile
end

------------------------------------------------------------------------
-- The main menu (templates\menu.xml).
function show_main_menu()
  play_music(menu_music)
  show_state("main_menu")
end

function label(window, id)
  return ConvertToCLabelWidget(window:GetWidget(id))
end

function button(window, id)
  return ConvertToCButtonWidget(window:GetWidget(id))
end

-- The music (properties\resources.xml): one track in the menus, another in a
-- round. A switch fades the old track out while the new one fades in; a track
-- still playing goes on where it is.
menu_music = 1
game_music = 2
music_fade = 800  -- milliseconds

function play_music(song)
  local music = application.mMusicInterface
  if not music then
    return
  end
  for _, other in ipairs({ menu_music, game_music }) do
    if other ~= song and music:IsPlaying(other) then
      music:FadeOut(other, true, music_fade)
    end
  end
  if music:IsPlaying(song) then
    music:FadeInPlaying(song, music_fade)  -- it may be fading out just now
  else
    music:FadeIn(song, 0, music_fade, false)
  end
end

-- The main menu's handlers (templates\menu.xml).
function menu_init(menu, action, source)
  local profile = current_profile()
  local saved = profile ~= nil and profile:IsSaved()
  local continue = button(menu, "continue")
  if continue then
    continue:DisableButton(not saved)
  end
  local status = label(menu, "status")
  if status then
    if profile then
      status:SetText("Profile: " .. profile:GetName())
    else
      status:SetText("No profile yet")
    end
  end
end

function menu_play(menu, action, source)
  local profile = ensure_profile()
  -- A new game replaces the profile's game in progress.
  profile:ClearSave()
  profile:PrepareSave()
  new_game = true
  application:ChangeState(CGame(loader:GetTemplate("game"), machine))
end

-- The saved game of the current profile comes back as it was left: the
-- application reads it after this update and calls init_game, then lua_load.
function menu_continue(menu, action, source)
  local profile = current_profile()
  if profile and profile:IsSaved() then
    application:Load("saves\\" .. profile:GetSaveFileNum())
  end
end

function menu_profiles(menu, action, source)
  show_profiles()
end

function menu_options(menu, action, source)
  show_options()
end

function menu_scores(menu, action, source)
  show_scores("Best scores", nil)
end

function menu_screen_mode(menu, action, source)
  application:SwitchScreenMode(not application.mIsWindowed, false, false)
end

function menu_quit(menu, action, source)
  application:Shutdown()
end

function back_to_menu(window, action, source)
  show_main_menu()
end

------------------------------------------------------------------------
-- The game state (templates\game.xml): the application calls these with the
-- game and its player when a game starts and when a saved one is loaded, and
-- on_game_focus when the window gains or loses the focus.
hole_size = 48
-- The colour of each shape id.
shape_colors = {
  CColor(230, 80, 70, 255),
  CColor(80, 170, 240, 255),
  CColor(250, 210, 70, 255),
  CColor(110, 210, 110, 255),
  CColor(200, 120, 230, 255),
}

-- The board's widgets of the running game; they go with the game.
board = nil
-- The running level's own state: plain values only, so that lua_save can
-- keep it beside the game save.
--   level      index into levels
--   score      the level's score
--   time_left  milliseconds
--   feed_time  milliseconds since the last new shape
--   seed       the feed's random generator (the same game every time)
--   stage      "playing", "won", "lost" or "over"
play = nil
-- The meta-game's state of the running game, plain values too, saved in the
-- same companion:
--   completed     ids of the amulets filled so far, in the order filled
--   amulet        id of the amulet on the bar, -1 while none is bought
--   bar           the bar's score, in the amulet's own units
--   satisfaction  the running level's satisfaction, 0 to 100
progress = nil

function find_board(game, player)
  board = {
    game = game,
    player = player,
    area = ConvertToCStripeArea(game:GetWidget("stripes")),
    pipeline = ConvertToCPipeline(game:GetWidget("pipeline")),
    cursor = ConvertToCCursor(game:GetWidget("cursor")),
    discard = ConvertToCDiscard(game:GetWidget("discard")),
    note = ConvertToCLabelWidget(game:GetWidget("note")),
    status = ConvertToCLabelWidget(game:GetWidget("status")),
    next = ConvertToCButtonWidget(game:GetWidget("next")),
    -- The meta-game's widgets; a screen may leave any of them out.
    amulet = ConvertToCAmuletPlace(game:GetWidget("amulet")),
    gauge = ConvertToCSatisfactionView(game:GetWidget("satisfaction")),
    god = ConvertToCGodPlace(game:GetWidget("god")),
    glow = ConvertToCGlowGodWidget(game:GetWidget("god_glow")),
    life = ConvertToCLifeScene(game:GetWidget("life")),
    mood = nil,  -- the god's mood last reported
    shown = "",
  }
  if not (board.area and board.pipeline and board.cursor and board.discard and board.note) then
    board = nil  -- not the screen of templates\game.xml: no rules to play by
    return false
  end
  -- The widgets ask the scripts (the on_... functions below) what to do.
  board.pipeline:SetLua(machine)
  board.discard:SetLua(machine)
  return true
end

function init_and_start_game(game, player)
  play_music(game_music)
  if not find_board(game, player) then
    return
  end
  if new_game or progress == nil then
    progress = new_progress(player)
  end
  if new_game then
    new_game = false
    player:SetLives(start_lives)
    player:SetLevel(1)
    player:SetGlobalScore(0)
  end
  start_level(player:GetLevel())
end

-- A saved game was loaded: its stripes are back, the handlers are found
-- again; lua_load brings the level's own state right after.
function init_game(game, player)
  play_music(game_music)
  if not find_board(game, player) then
    return
  end
  for i = 0, board.area:EnumStripes() - 1 do
    board.area:GetStripe(i):SetLua(machine)
  end
end

function on_game_focus(focused)
end

function make_stripe(level, index)
  local row = levels[level]
  local speed = row.speed + (index - 1) * speed_step
  if index % 2 == 0 then
    speed = -speed
  end
  local stripe = CStripe(speed)
  stripe:SetLua(machine)
  for h = 1, row.holes do
    local hole = CHole(row.shapes[(h + index - 2) % #row.shapes + 1])
    hole:Resize(hole_size, hole_size)
    stripe:InsertHole(hole)
  end
  stripe:Resize(row.holes * hole_size, hole_size)
  stripe:GenerateImage()
  return stripe
end

function start_level(level)
  if levels[level] == nil then
    level = 1
  end
  local row = levels[level]
  board.player:SetLevel(level)
  play = {
    level = level,
    score = 0,
    time_left = row.time * 1000,
    feed_time = row.feed,  -- the first shape comes at once
    seed = level * 7919,
    stage = "playing",
  }
  board.area:Clear()
  board.pipeline:Clear()
  board.cursor:ClearShape()
  for i = 1, row.stripes do
    board.area:InsertStripe(make_stripe(level, i))
  end
  board.area:StartPlay()
  start_meta()
  show_stage()
  report("level " .. level .. " started: lives " .. board.player:GetLives() .. ", total " ..
         board.player:GetGlobalScore())
end

-- The note, the status line and the button follow the level's stage.
function show_stage()
  local row = levels[play.level]
  if board.next then
    board.next:Hide(play.stage == "playing")
  end
  if play.stage == "playing" then
    board.note:SetText("Level " .. play.level .. ": score " .. row.target .. " in " .. row.time .. " seconds.")
  elseif play.stage == "won" then
    board.note:SetText("Level " .. play.level .. " done! Score " .. play.score .. ".")
    set_next_text(play.level < #levels and "Next level" or "Finish")
  elseif play.stage == "lost" then
    board.note:SetText(play.reason .. " Lives left: " .. board.player:GetLives() .. ".")
    set_next_text("Try again")
  else
    board.note:SetText(play.reason .. " No lives left: the game is over.")
    set_next_text("Scores")
  end
  show_status()
end

function set_next_text(text)
  if board.next then
    board.next:SetText(text, 2)
  end
end

function show_status()
  if not board.status then
    return
  end
  local seconds = math.ceil(play.time_left / 1000)
  local text = string.format("Level %d   Score %d / %d   Time %d:%02d   Lives %d   Coins %d   Total %d",
                             play.level, play.score, levels[play.level].target,
                             math.floor(seconds / 60), seconds % 60, board.player:GetLives(),
                             board.player:GetCoins(), board.player:GetGlobalScore())
  if text ~= board.shown then
    board.shown = text
    board.status:SetText(text)
  end
end

-- Called by the game on every update with the milliseconds passed.
function game_update(game, dt)
  if not (board and play) or play.stage ~= "playing" then
    return
  end
  local row = levels[play.level]
  play.time_left = play.time_left - dt
  if play.time_left <= 0 then
    play.time_left = 0
    level_lost("Time is up.")
    return
  end
  play.feed_time = play.feed_time + dt
  if play.feed_time >= row.feed then
    play.feed_time = 0
    feed_pipeline()
    if board.pipeline:EnumShapes() >= row.overflow then
      level_lost("The pipeline overflowed.")
      return
    end
  end
  local fall = meta_rules.satisfaction_fall
  if board.pipeline:EnumShapes() >= row.overflow - meta_rules.crowded_margin then
    fall = fall + meta_rules.satisfaction_crowded
  end
  change_satisfaction(-fall * dt / 1000)
  show_status()
end

-- A small generator of its own, kept in the level's state, so that a loaded
-- game goes on with the same shapes.
function next_random(n)
  play.seed = (play.seed * 1103515245 + 12345) % 2147483648
  return math.floor(play.seed / 65536) % n + 1
end

-- The next shape: one of the level's forms, preferring those with a free hole.
function feed_pipeline()
  local shapes = levels[play.level].shapes
  local id = shapes[next_random(#shapes)]
  for _ = 1, #shapes do
    if board.area:HasFreeHoles(id, false) then
      break
    end
    id = shapes[next_random(#shapes)]
  end
  board.pipeline:AddShape(CShape(id, shape_colors[id]))
end

-- The pipeline asks: a shape was clicked. It goes to the cursor when the
-- cursor carries nothing yet.
function on_pickup_shape(pipeline, shape)
  if board and play and play.stage == "playing" and board.cursor:GetShape() == nil then
    pipeline:RemoveShape(shape)
    board.cursor:SetShape(shape)
  end
end

-- A stripe asks: a hole was clicked. The carried shape goes in when its form
-- is the hole's.
function on_insert_shape_in_stripe(stripe, hole)
  if not (board and play) or play.stage ~= "playing" then
    return
  end
  local shape = board.cursor:GetShape()
  if shape and shape:GetShapeID() == hole:GetShapeID() and hole:InsertShape(shape) then
    board.cursor:ClearShape()
    play.score = play.score + shape_points
    local points = shape_points
    change_satisfaction(meta_rules.satisfaction_place)
    if stripe:IsFullStripe() then
      play.score = play.score + stripe_bonus
      points = points + stripe_bonus
      change_satisfaction(meta_rules.satisfaction_stripe)
      board.area:RemoveStripe(stripe)
      board.area:InsertStripe(make_stripe(play.level, board.area:EnumStripes() + 1))
    end
    fill_amulet(points)
    if play.score >= levels[play.level].target then
      level_won()
    else
      show_status()
    end
  end
end

-- The discard bin: a click throws the carried shape away, once the bin is
-- ready again after the last one.
function on_discard_mouse_down()
  if not (board and play) or play.stage ~= "playing" then
    return
  end
  local shape = board.cursor:GetShape()
  if shape and board.discard:IsReady() then
    board.cursor:ClearShape()
    board.discard:DiscardShape(shape)
    change_satisfaction(-meta_rules.satisfaction_discard)
  end
end

function on_discard_mouse_up()
end

function end_level()
  board.area:EndPlay()
  board.pipeline:Clear()
  board.cursor:ClearShape()
end

function level_won()
  end_level()
  play.stage = "won"
  local player = board.player
  player:SetGlobalScore(player:GetGlobalScore() + play.score)
  report("level " .. play.level .. " won: score " .. play.score .. ", total " .. player:GetGlobalScore())
  local coins = math.floor(play.score * meta_rules.coins_per_point)
  player:AddCoins(coins)
  report("coins: level " .. coins .. ", total " .. player:GetCoins())
  end_meta()
  level_won_hook(player, play.level)
  show_stage()
end

-- Where the meta-game comes in between levels (shop, gods, bonus levels):
-- called once a level is won, before its result is shown.
function level_won_hook(player, level)
  between_level_won(player, level)
end

function level_lost(reason)
  end_level()
  local player = board.player
  player:SetLives(player:GetLives() - 1)
  play.reason = reason
  play.stage = player:GetLives() > 0 and "lost" or "over"
  report("level " .. play.level .. " lost: " .. reason .. " lives " .. player:GetLives())
  end_meta()
  show_lives(true)
  show_stage()
end

-- The button under the note once a level is over.
function game_next(game, action, source)
  if not (board and play) then
    return
  end
  if play.stage == "won" and play.level < #levels then
    between_levels(board.player, play.level)  -- bonus level, shop, then the next level
  elseif play.stage == "lost" then
    start_level(play.level)
  elseif play.stage == "won" then
    finish_game(true)
  elseif play.stage == "over" then
    finish_game(false)
  end
end

-- The game is over: it is not saved again, its score goes into the local
-- table, and the end screen shows the table.
function finish_game(won)
  local player = board.player
  local profile = current_profile()
  local name = profile and profile:GetName() or default_profile_name
  local level = tostring(play.level)
  local place = records_manager():AddRecord(name, player:GetGlobalScore(), level, 0, 0)
  report("game " .. (won and "won" or "over") .. ": score " .. player:GetGlobalScore() .. ", place " .. place)
  board.game:SetNeedSaving(false)
  if profile then
    profile:ClearSave()
  end
  local title = won and "You won!" or "Game over"
  local text = "Your score: " .. player:GetGlobalScore()
  if place >= 0 then
    text = text .. " - place " .. (place + 1) .. " in the table"
  end
  board = nil
  play = nil
  progress = nil
  show_scores(title, text, place)
end

-- Leaving a running game saves it (the application asks lua_save for the
-- level's state on the way out); Continue brings it back.
function game_back(game, action, source)
  show_main_menu()
  board = nil  -- the board's widgets go with the game
  play = nil
  progress = nil
end

------------------------------------------------------------------------
-- Saving: the application saves the game's widgets and its player; the
-- level's own state goes beside them in the companion file, the meta-game's
-- progress in it under the key "progress".
function lua_save(path)
  if play == nil then
    return
  end
  local file = io.open(path, "wb")
  if not file then
    report("the level could not be saved in " .. path)
    return
  end
  local saved = {}
  for key, value in pairs(play) do
    saved[key] = value
  end
  saved.progress = progress
  file:write(pluto.persist({ [_ENV] = "_ENV" }, saved))
  file:close()
  report("saved: " .. describe_save())
end

function describe_save()
  local text = "level " .. play.level .. ", score " .. play.score .. ", time " .. play.time_left ..
               ", seed " .. play.seed .. ", shapes " .. (board and board.pipeline:EnumShapes() or 0)
  if progress then
    text = text .. string.format(", amulet %d, bar %d, completed %d, satisfaction %.2f", progress.amulet,
                                 progress.bar, #progress.completed, progress.satisfaction)
  end
  return text
end

-- A companion that is missing or damaged restarts the saved level. Its
-- progress comes back as the second result, or nil when it is missing or
-- damaged (the level goes on; the progress starts again).
function read_companion(path)
  local file = io.open(path, "rb")
  if not file then
    return nil
  end
  local data = file:read("*a")
  file:close()
  local ok, value = pcall(pluto.unpersist, { _ENV = _ENV }, data)
  if not ok or type(value) ~= "table" or levels[value.level] == nil or type(value.score) ~= "number"
     or type(value.time_left) ~= "number" or type(value.feed_time) ~= "number"
     or type(value.seed) ~= "number" or not known_stages[value.stage] then
    return nil
  end
  -- The level over: its note names why.
  if (value.stage == "lost" or value.stage == "over") and type(value.reason) ~= "string" then
    return nil
  end
  local saved_progress = value.progress
  value.progress = nil
  return value, check_progress(saved_progress, board and board.player)
end

known_stages = { playing = true, won = true, lost = true, over = true }

-- A whole number the amulet table can be indexed by.
function is_id(value)
  return type(value) == "number" and value == math.floor(value) and value >= -1 and value < 2147483648
end

-- The progress as saved when every value is one the rules can go on from,
-- and one the player's bought amulets agree with; else nil.
function check_progress(value, player)
  if type(value) ~= "table" or type(value.completed) ~= "table" or not is_id(value.amulet)
     or type(value.bar) ~= "number" or type(value.satisfaction) ~= "number"
     or not (value.satisfaction >= 0 and value.satisfaction <= 100) then
    return nil
  end
  local count, seen = 0, {}
  for _ in pairs(value.completed) do
    count = count + 1
  end
  if count ~= #value.completed then
    return nil  -- not a plain list
  end
  for _, id in ipairs(value.completed) do
    if not is_id(id) or id < 0 or seen[id] or CAmulet(id):GetScoreValue() <= 0 then
      return nil
    end
    seen[id] = true
  end
  if value.amulet < 0 then
    if value.bar ~= 0 then
      return nil
    end
  else
    local worth = CAmulet(value.amulet):GetScoreValue()
    if seen[value.amulet] or worth <= 0 or not (value.bar >= 0 and value.bar < worth)
       or (player and not player:IsBoughtAmulet(value.amulet)) then
      return nil
    end
  end
  return value
end

function lua_load(path, agent)
  if not board then
    return
  end
  local saved_progress
  play, saved_progress = read_companion(path)
  progress = saved_progress
  if progress == nil then
    if play then
      report("the saved amulet progress could not be read; it starts again")
    end
    -- The widgets came back as they were saved; they show the new start.
    progress = new_progress(board.player)
    show_amulet(true)
    if play then
      show_satisfaction(true)
    end
  end
  if play == nil then
    report("the saved level could not be read; it starts again")
    start_level(board.player:GetLevel())
    return
  end
  show_stage()
  show_satisfaction(false)
  report("loaded: " .. describe_save())
end

------------------------------------------------------------------------
-- The meta-game on the game screen (the rules are in scripts\meta_rules.lua).

-- A new game's progress: the free amulet on the bar.
function new_progress(player)
  player:AddAmulet(meta_rules.free_amulet)
  local fresh = { completed = {}, amulet = -1, bar = 0, satisfaction = meta_rules.satisfaction_start }
  fresh.amulet = next_amulet(fresh, player)
  return fresh
end

-- The lowest-numbered amulet bought and not yet filled, or -1.
function next_amulet(state, player)
  local done = {}
  for _, id in ipairs(state.completed) do
    done[id] = true
  end
  for i = 0, player:EnumAmulets() - 1 do
    local id = player:GetAmulet(i)
    if not done[id] and CAmulet(id):GetScoreValue() > 0 then
      return id
    end
  end
  return -1
end

-- The bar and the god's bubble show the amulet of the progress. The bar is
-- set anew when it shows another amulet, or when `anew`.
function show_amulet(anew)
  if not (board and progress) then
    return
  end
  local place = board.amulet
  if progress.amulet < 0 then
    if place then
      place:ClearAmulet()
      place:ClearScore(true)
    end
    return
  end
  local amulet = CAmulet(progress.amulet)
  if place and (anew or place:GetAmuletImage() ~= amulet:GetImage()) then
    place:SetAmulet(amulet)
    place:ClearScore(true)
    if progress.bar > 0 then
      place:AddScore(progress.bar)
    end
  end
  if board.god then
    board.god:SetAmulet(amulet)
  end
end

-- A level's score gained points: they fill the amulet, which may complete it
-- (and the next ones, with what is left over).
function fill_amulet(points)
  if not progress then
    return
  end
  if progress.amulet < 0 then
    -- Bought in between: the bar takes it now.
    progress.amulet = next_amulet(progress, board.player)
    progress.bar = 0
    show_amulet(true)
    if progress.amulet < 0 then
      return
    end
  end
  local units = points * meta_rules.amulet_units_per_point
  progress.bar = progress.bar + units
  if board.amulet then
    board.amulet:AddScore(units)
  end
  local amulet = CAmulet(progress.amulet)
  report("amulet " .. progress.amulet .. ": " .. progress.bar .. " / " .. amulet:GetScoreValue())
  local filled = false
  while progress.amulet >= 0 and progress.bar >= amulet:GetScoreValue() do
    local left = progress.bar - amulet:GetScoreValue()
    table.insert(progress.completed, progress.amulet)
    board.player:AddCoins(amulet:GetCoinsValue())
    report("amulet completed: id " .. progress.amulet .. ", coins " .. amulet:GetCoinsValue() .. ", total coins " ..
           board.player:GetCoins())
    progress.amulet = next_amulet(progress, board.player)
    progress.bar = progress.amulet >= 0 and left or 0
    amulet = CAmulet(progress.amulet)
    filled = true
  end
  if filled then
    show_amulet(true)
    if board.amulet then
      board.amulet:Flash(meta_rules.amulet_flash)
    end
    if board.glow then
      board.glow:Flash(meta_rules.glow_flash, false)
    end
  end
end

function change_satisfaction(delta)
  if not progress then
    return
  end
  progress.satisfaction = math.max(0, math.min(100, progress.satisfaction + delta))
  show_satisfaction(false)
end

-- The gauge and the god follow the satisfaction; the god's portrait glows
-- while the god is happy.
function show_satisfaction(at_once)
  if not (board and progress) then
    return
  end
  local value = progress.satisfaction
  if board.gauge then
    board.gauge:SetSatisfaction(value, at_once)
  end
  if board.god then
    board.god:SetSatisfaction(value)
  end
  local mood = mood_of(value)
  if mood ~= board.mood then
    if board.mood ~= nil or at_once then
      report("god: " .. mood)
    end
    board.mood = mood
    if board.glow then
      if mood == "happy" then
        board.glow:Flash(meta_rules.glow_flash, true)
      else
        board.glow:RemoveEternalFlash()
      end
    end
  end
end

function mood_of(value)
  for _, row in ipairs(meta_rules.moods) do
    if value < row.below then
      return row.mood
    end
  end
  return meta_rules.moods[#meta_rules.moods].mood
end

-- A level starts: a new god fades in, the gauge rolls in from nothing, the
-- life scene is the level's.
function start_meta()
  if not progress then
    return
  end
  progress.satisfaction = meta_rules.satisfaction_start
  if progress.amulet < 0 then
    -- Bought in between: the bar takes it now.
    progress.amulet = next_amulet(progress, board.player)
    progress.bar = 0
  end
  if board.god then
    board.god:ShowGod(meta_rules.god_show_time)
    board.god:StartLevel()
  end
  show_amulet()
  if board.gauge then
    board.gauge:ShowSatisfaction(meta_rules.gauge_roll_time, progress.satisfaction)
  end
  board.mood = nil
  show_satisfaction(true)
  show_lives(false)
end

-- A level ends, won or lost: its satisfaction goes to the player.
function end_meta()
  if board.god then
    board.god:EndLevel()
  end
  if not progress then
    return
  end
  local player = board.player
  player:AddLevelSatisfaction(progress.satisfaction)
  report(string.format("satisfaction %.2f, overall %.2f", progress.satisfaction, player:GetOverallSatisfaction()))
end

function scene_of(level)
  for _, row in ipairs(meta_rules.scenes) do
    if level <= row.last then
      return row.scene
    end
  end
  return meta_rules.scenes[#meta_rules.scenes].scene
end

-- The life scene shows the lives left: one floor melted for each life lost,
-- the last one melting before the eyes when `animated`.
function show_lives(animated)
  local life = board and board.life
  if not life then
    return
  end
  life:ShowScene(scene_loader():GetScene(scene_of(board.player:GetLevel())), false)
  local lost = start_lives - board.player:GetLives()
  while life:GetState() ~= 3 and not life:IsAllMelted() and life:GetMeltCount() < lost do
    if animated and life:GetMeltCount() == lost - 1 then
      life:Melt()
    else
      life:InstantMelt()
    end
  end
end

-- A click on the god's portrait: how the god feels about the play.
function game_god_pressed(game, action, source)
  if board and progress and play and play.stage == "playing" then
    board.note:SetText(string.format("The god is %s: satisfaction %d.", mood_of(progress.satisfaction),
                                     math.floor(progress.satisfaction)))
  end
end

------------------------------------------------------------------------
-- The button names the mode it switches to.
function update_screen_mode_button(window)
  local b = ConvertToCButtonWidget(window:GetWidget("screen_mode"))
  if b then
    b:SetText(application.mIsWindowed and "$4" or "$8", 2)
  end
end

function on_switch_screen_mode()
  local options = root:GetWidget("options")
  if options then
    update_options(options)
  end
end

dofile("scripts\\screens.lua")
dofile("scripts\\meta.lua")
