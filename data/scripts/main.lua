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
  show_state("play_screen")
end

function menu_screen_mode(menu, action, source)
  application:SwitchScreenMode(not application.mIsWindowed, false, false)
end

function menu_quit(menu, action, source)
  application:Shutdown()
end

function play_back(screen, action, source)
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
