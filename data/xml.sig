[crc]
constants.xml=1871619022
resources.xml=1131230316
