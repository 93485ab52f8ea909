[crc]
resources.xml=2739943544
