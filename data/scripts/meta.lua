-- Between two levels: the bonus levels and the shop (templates\meta.xml).
-- Loaded by scripts\main.lua.
--
-- Once a level is won and its "Next level" button pressed, the player's
-- level becomes the next one, and then:
--   1. when a bonus level of properties\bonus_levels.xml opens at that level
--      (its before_level) and is not done yet, the bonus window comes: the
--      picture, cut into pieces and shuffled, is put back together by
--      clicking two neighbouring pieces, which swap places; a picture done
--      is worth bonus_reward coins, once; "Skip" goes on without it (the
--      level stays open and can still be played in a later bonus window);
--   2. the shop: each amulet of properties\amulets.xml for its price in
--      coins;
--   3. "Next level" in the shop starts the next level.
-- Both screens lie over the game screen, inside the game, which keeps the
-- level just won under them: a game left from one of them ("Menu", or the
-- program closed) is saved with it, and Continue brings the player back into
-- it, with the coins, amulets and picture as they were. When the saved level
-- cannot be read, Continue starts the next level at once instead.
--
-- How to add an amulet: a row in properties\amulets.xml (its price, score
-- and coins values and its picture) and a shop button for it in
-- templates\meta.xml. How to add a bonus level: a row in
-- properties\bonus_levels.xml (the picture, the level at which it opens,
-- how it is cut) and a pair of level buttons in templates\meta.xml.

-- Coins for a bonus level's picture put back together.
bonus_reward = 200
-- Milliseconds before the picture leaves its button.
bonus_delay = 300
-- The shop's buttons (templates\meta.xml): "amulet_0" to "amulet_5".
shop_slots = 6

-- The first hint for the first bonus level, and the word after a picture.
bonus_hint = "Click a piece, then one beside it: the two swap places."
bonus_done_text = "Well done! Click the picture to put it away."

------------------------------------------------------------------------
-- Called by level_won_hook once a level is won.
function between_level_won(player, level)
  report("coins after level " .. level .. ": " .. player:GetCoins())
end

-- Called by game_next after a won level that is not the last: the next
-- level is the player's from now on, so that a game saved in between goes
-- on with it.
function between_levels(player, level)
  if board.game:GetWidget("shop") or board.game:GetWidget("bonus_window") then
    return  -- on the way already
  end
  player:SetLevel(level + 1)
  if CBonusWindow.IsBonusLevel(player) then
    show_bonus_level(player)
  else
    show_shop(player)
  end
end

-- The window of templates\meta.xml lies over the game and takes its input
-- until it goes.
function show_over_game(window)
  board.game:AddWidget(window)
  return window
end

-- The screens are for the time between two levels only: when the level
-- under one runs (a game continued whose level could not be read starts it
-- again), the screen goes and the level is played.
function between_update(window, dt)
  if board and play and play.stage ~= "won" then
    board.game:RemoveWidget(window)
    report(window:GetId() .. " closed: level " .. play.level .. " runs")
  end
end

------------------------------------------------------------------------
-- The bonus window. Made with the player, it opens the player's next bonus
-- level; the program keeps the player's progress (which levels are open,
-- which done) and marks the level done once its picture has been put away.
function show_bonus_level(player)
  local window = CBonusWindow(player)
  window:LoadTemplate(loader:GetTemplate("bonus_window"))
  show_over_game(window)
  lock_done_pictures(window)
  local level = open_bonus_level(window)
  bonus_playing = level
  report("bonus level " .. level .. " opened")
  window:AssembleCurrent(bonus_delay)
end

-- The number (from 1) of the level just opened: the last whose placeholder
-- can be clicked (open and not yet done; the levels after it are locked). 0
-- when there is none.
function open_bonus_level(window)
  local n = 1
  local open = 0
  while true do
    local placeholder = button(window, "image" .. n .. "_hidden")
    if placeholder == nil then
      return open
    end
    if placeholder:IsVisible() and placeholder:GetState() ~= CButtonWidget.disabled then
      open = n
    end
    n = n + 1
  end
end

-- The number (from 1) of the last level whose picture shows: done.
function last_done_bonus_level(window)
  local n = 1
  local last = 0
  while true do
    local picture = button(window, "image" .. n)
    if picture == nil then
      return last
    end
    if picture:IsVisible() then
      last = n
    end
    n = n + 1
  end
end

-- The picture of a level done shows in its button, which takes no clicks:
-- each picture is put together once, and pays once.
function lock_done_pictures(window)
  local n = 1
  while true do
    local picture = button(window, "image" .. n)
    if picture == nil then
      return
    end
    if picture:IsVisible() then
      picture:Disable(true)
    end
    n = n + 1
  end
end

-- The window asks for a hint when the player's first bonus level arrives.
function create_dialog(window, name)
  if name == "bonus_level_hint" then
    set_label(window, "hint", bonus_hint)
  end
end

-- Sparks over the finished picture, asked for every few milliseconds while
-- it is shown (and the word that it is done); parameter is "return
-- function() return width, height end".
function bonus_level_complete_effect(node, parameter)
  local window = board and board.game:GetWidget("bonus_window")
  if window then
    set_label(window, "hint", bonus_done_text)
  end
  local make = loadstring and loadstring(parameter) or load(parameter)
  local size = make and make()
  local width, height = 360, 270
  if type(size) == "function" then
    width, height = size()
  end
  local spark = CParticleNode()
  spark:SetImage("image_blank")
  spark:SetSize(6, 6)
  spark:SetPosition(math.random(0, width), math.random(0, height))
  spark:SetSpeed(math.random(-40, 40), -60)
  spark:SetColor(CColor(255, 240, 160, 255))
  spark:SetLifetime(600)
  local fade = CFadeAction(255, 0)
  fade:StartActionTime(0)
  fade:EndActionTime(600)
  spark:AddAction(fade)
  node:InsertParticle(spark)
end

-- The number (from 1) of the level whose picture is shown; nil when not
-- known (a game loaded while one was shown).
bonus_playing = nil

-- A click on a level's placeholder shows that level's picture.
function bonus_action(window, action, source)
  local n = action == "pressed" and source and tonumber(string.match(source:GetId(), "^image(%d+)_hidden$"))
  if n then
    bonus_playing = n
  end
end

-- The picture has flown back into its button: its level is done.
function bonus_assembled(window, action, source)
  local player = board and board.player
  if not player then
    return
  end
  lock_done_pictures(window)  -- the window has just enabled every button
  player:AddCoins(bonus_reward)
  set_label(window, "hint", "The picture is whole: " .. bonus_reward .. " coins for you.")
  local level = bonus_playing or last_done_bonus_level(window)
  bonus_playing = nil
  report("bonus level " .. level .. " assembled: reward " .. bonus_reward ..
         ", coins " .. player:GetCoins())
end

-- "Skip" (relabelled once every open level is done): on to the shop. A
-- level left unfinished stays so.
function bonus_leave(window, action, source)
  if not board then
    return
  end
  board.game:RemoveWidget(window)
  report("bonus window left")
  show_shop(board.player)
end

------------------------------------------------------------------------
-- The shop. An amulet is bought once; the player's coins pay for it.
function show_shop(player)
  -- A window from a template and the machine: the shop's handlers run as
  -- those of a menu do.
  show_over_game(CMainMenu(loader:GetTemplate("shop"), machine))
  report("shop opened: coins " .. player:GetCoins())
end

function shop_init(shop, action, source)
  update_shop(shop, "Click an amulet to buy it.")
end

function shop_button(shop, id)
  return ConvertToCShopButton(shop:GetWidget("amulet_" .. id))
end

-- An amulet of the table: the empty one (no name) is none.
function shop_amulet(id)
  local amulet = CAmulet(id)
  if amulet:GetAmuletName() == "" then
    return nil
  end
  return amulet
end

-- Each button shows whether its amulet can be bought (bright when the
-- pointer is over it), costs more than the player has (grey) or is the
-- player's already.
function update_shop(shop, message)
  local player = board.player
  local coins = player:GetCoins()
  set_label(shop, "coins", "Your coins: " .. coins)
  if message then
    set_label(shop, "message", message)
  end
  for id = 0, shop_slots - 1 do
    local b = shop_button(shop, id)
    local amulet = shop_amulet(id)
    if amulet == nil then
      -- No amulet for this button: it and its labels are hidden. The
      -- amulet table is read once at start-up, so they stay hidden.
      for _, widget in ipairs({ "amulet_", "name_", "price_" }) do
        local w = shop:GetWidget(widget .. id)
        if w then
          w:Hide(true)
        end
      end
    elseif b then
      b:SetFrontImage(amulet:GetImage())
      set_label(shop, "name_" .. id, amulet:GetAmuletName())
      local price = amulet:GetPrice() .. " coins"
      if player:IsBoughtAmulet(id) then
        b:Buy(true)
        price = "Yours"
      elseif amulet:GetPrice() > coins then
        b:DisableButton(true)
        price = price .. ": too dear"
      else
        b:DisableButton(false)
      end
      set_label(shop, "price_" .. id, price)
    end
  end
end

-- A label of the window gets the text; a label the template lacks, none.
function set_label(window, id, text)
  local l = label(window, id)
  if l then
    l:SetText(text)
  end
end

-- The shop buttons: "pressed" on one that can be bought, "disabled" on one
-- too dear or bought already.
function shop_action(shop, action, source)
  local id = source and tonumber(string.match(source:GetId(), "^amulet_(%d+)$"))
  local amulet = id and shop_amulet(id)
  if not (amulet and board) or (action ~= "pressed" and action ~= "disabled") then
    return
  end
  local player = board.player
  local coins = player:GetCoins()
  local price = amulet:GetPrice()
  if player:IsBoughtAmulet(id) then
    update_shop(shop, "The " .. amulet:GetAmuletName() .. " is yours already.")
    report("shop: amulet " .. id .. " is bought already")
  elseif price > coins then
    update_shop(shop, "The " .. amulet:GetAmuletName() .. " costs " .. price .. " coins; you have " .. coins .. ".")
    report("shop: amulet " .. id .. " costs " .. price .. ", coins " .. coins .. ": too dear")
  else
    player:SetCoins(coins - price)
    player:AddAmulet(id)
    update_shop(shop, "You bought the " .. amulet:GetAmuletName() .. ".")
    report("shop: bought amulet " .. id .. " for " .. price .. ", coins " .. player:GetCoins())
  end
end

-- "Next level": the shop goes, the next level starts.
function shop_next(shop, action, source)
  if not board then
    return
  end
  board.game:RemoveWidget(shop)
  report("shop closed")
  start_level(board.player:GetLevel())
end

-- "Menu" in the shop or the bonus window: the game is saved with the
-- window, as any game left for the menu, and Continue comes back to it.
function between_menu(window, action, source)
  if board then
    game_back(board.game)
  end
end
