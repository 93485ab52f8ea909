-- Start-up, second part: run once loading has completed, before the second
-- call of init, which now opens the main menu.
local first_init = init

function init(app, agent, lua)
  first_init(app, agent, lua)
  show_main_menu()
end

function show_main_menu()
  play_music(menu_music)
  show_state("main_menu")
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
  update_screen_mode_button(menu)
end

function menu_play(menu, action, source)
  application:ChangeState(CGame(loader:GetTemplate("game"), machine))
end

function menu_screen_mode(menu, action, source)
  application:SwitchScreenMode(not application.mIsWindowed, false, false)
end

function menu_quit(menu, action, source)
  application:Shutdown()
end

-- The game state (templates\game.xml): the application calls these with the
-- game and its player when a game starts and when a saved one is loaded, and
-- on_game_focus when the window gains or loses the focus.
--
-- A simple round: three stripes of holes slide across the top; the pipeline
-- brings one shape at a time. A click on a shape in the pipeline takes it to
-- the cursor, a click on a hole of the same form puts it in, a click on the
-- discard bin throws it away. The round is won when every hole is filled.

-- The level: each stripe is its speed in pixels per second (the sign gives
-- the direction) and the shape ids of its holes, left to right. Every hole
-- is one stripe part wide (48 pixels); 16 holes fill the area's width.
level = {
  { speed = 40,  holes = { 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1 } },
  { speed = -60, holes = { 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5 } },
  { speed = 30,  holes = { 1, 4, 2, 5, 3, 1, 4, 2, 5, 3, 1, 4, 2, 5, 3, 1 } },
}
hole_size = 48
-- A new shape comes this often (milliseconds), while the pipeline holds
-- fewer than feed_limit shapes.
feed_interval = 1500
feed_limit = 8
-- The colour of each shape id.
shape_colors = {
  CColor(230, 80, 70, 255),
  CColor(80, 170, 240, 255),
  CColor(250, 210, 70, 255),
  CColor(110, 210, 110, 255),
  CColor(200, 120, 230, 255),
}

-- The round's state: the board's widgets and the counts.
board = nil

-- The board's widgets of templates\game.xml, kept for the handlers below.
function find_board(game)
  board = {
    area = ConvertToCStripeArea(game:GetWidget("stripes")),
    pipeline = ConvertToCPipeline(game:GetWidget("pipeline")),
    cursor = ConvertToCCursor(game:GetWidget("cursor")),
    discard = ConvertToCDiscard(game:GetWidget("discard")),
    note = ConvertToCLabelWidget(game:GetWidget("note")),
    placed = 0,
    next_id = 1,
    feed_time = feed_interval,  -- the first shape comes at once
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
  if not find_board(game) then
    return
  end
  for _, row in ipairs(level) do
    local stripe = CStripe(row.speed)
    stripe:SetLua(machine)
    for _, id in ipairs(row.holes) do
      local hole = CHole(id)
      hole:Resize(hole_size, hole_size)
      stripe:InsertHole(hole)
    end
    stripe:Resize(#row.holes * hole_size, hole_size)
    stripe:GenerateImage()
    board.area:InsertStripe(stripe)
  end
  board.area:StartPlay()
end

-- A saved game was loaded: its stripes are back, the handlers are found again.
function init_game(game, player)
  play_music(game_music)
  if not find_board(game) then
    return
  end
  for i = 0, board.area:EnumStripes() - 1 do
    board.area:GetStripe(i):SetLua(machine)
  end
end

function on_game_focus(focused)
end

-- Called by the game on every update with the milliseconds passed.
function game_update(game, dt)
  if not board then
    return
  end
  board.feed_time = board.feed_time + dt
  if board.feed_time >= feed_interval and board.pipeline:EnumShapes() < feed_limit then
    board.feed_time = 0
    feed_pipeline()
  end
end

-- The next shape whose form still has a free hole, so that the round can end.
function feed_pipeline()
  for _ = 1, #shape_colors do
    local id = board.next_id
    board.next_id = id % #shape_colors + 1
    if board.area:HasFreeHoles(id, false) then
      board.pipeline:AddShape(CShape(id, shape_colors[id]))
      return
    end
  end
end

-- The pipeline asks: a shape was clicked. It goes to the cursor when the
-- cursor carries nothing yet.
function on_pickup_shape(pipeline, shape)
  if board and board.cursor:GetShape() == nil then
    pipeline:RemoveShape(shape)
    board.cursor:SetShape(shape)
  end
end

-- A stripe asks: a hole was clicked. The carried shape goes in when its form
-- is the hole's.
function on_insert_shape_in_stripe(stripe, hole)
  if not board then
    return
  end
  local shape = board.cursor:GetShape()
  if shape and shape:GetShapeID() == hole:GetShapeID() and hole:InsertShape(shape) then
    board.cursor:ClearShape()
    board.placed = board.placed + 1
    if not any_free_hole() then
      board.note:SetText("Well done! All " .. board.placed .. " shapes placed.")
      board.area:EndPlay()
    else
      board.note:SetText("Shapes placed: " .. board.placed)
    end
  end
end

function any_free_hole()
  for id = 1, #shape_colors do
    if board.area:HasFreeHoles(id, false) then
      return true
    end
  end
  return false
end

-- The discard bin: a click throws the carried shape away, once the bin is
-- ready again after the last one.
function on_discard_mouse_down()
  if not board then
    return
  end
  local shape = board.cursor:GetShape()
  if shape and board.discard:IsReady() then
    board.cursor:ClearShape()
    board.discard:DiscardShape(shape)
  end
end

function on_discard_mouse_up()
end

function game_back(game, action, source)
  board = nil  -- the board's widgets go with the game
  show_main_menu()
end

-- The button names the mode it switches to.
function update_screen_mode_button(menu)
  local button = ConvertToCButtonWidget(menu:GetWidget("screen_mode"))
  if button then
    button:SetText(application.mIsWindowed and "$4" or "$8", 2)
  end
end

function on_switch_screen_mode()
  local menu = root:GetWidget("main_menu")
  if menu then
    update_screen_mode_button(menu)
  end
end
