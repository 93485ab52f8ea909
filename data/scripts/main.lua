-- Start-up, second part: run once loading has completed, before the second
-- call of init, which now opens the main menu.
local first_init = init

function init(app, agent, lua)
  first_init(app, agent, lua)
  show_main_menu()
end

function show_main_menu()
  show_state("main_menu")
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
-- on_game_focus when the window gains or loses the focus. The rules of play
-- come here with the board.
function init_and_start_game(game, player)
end

function init_game(game, player)
end

function on_game_focus(focused)
end

function game_back(game, action, source)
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
